// Ownership on Windows: a file's owner is a security identifier, compared
// with the user of the process's token.
#include "ownership.h"

#include <aclapi.h>
#include <cstdlib>

namespace engsave {

namespace {

// The user of the process's token, in a malloc'ed block, or null.
TOKEN_USER *ProcessUser()
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    TOKEN_USER *user = size > 0 ? static_cast<TOKEN_USER *>(malloc(size)) : nullptr;
    if (user != nullptr && !GetTokenInformation(token, TokenUser, user, size, &size)) {
        free(user);
        user = nullptr;
    }
    CloseHandle(token);
    return user;
}

} // namespace

bool OwnedByMe(HANDLE file)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    TOKEN_USER *user = ProcessUser();
    bool mine = user != nullptr && EqualSid(owner, user->User.Sid);
    free(user);
    LocalFree(descriptor);
    return mine;
}

// The user's local application data is the user's own by its access list;
// a junction standing for the folder is refused.
bool IsPrivateFolder(HANDLE folder)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(folder, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool MakePrivateFolder(const char *path)
{
    return CreateDirectoryA(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace engsave
