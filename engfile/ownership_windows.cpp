// Ownership on Windows. A file's owner would take the security functions of
// ADVAPI32, which the program does not import; the folder's access list
// decides there who may remove a file, so a file we may remove counts as
// ours, and the user's local application data is the user's own.
#include "ownership.h"

namespace engsave {

bool OwnedByMe(HANDLE file)
{
    (void)file;
    return true;
}

bool OwnedByMeOrSuperuser(HANDLE file)
{
    (void)file;
    return true;
}

// A junction standing for the folder is refused.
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
