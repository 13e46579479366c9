// Recovery copies: where an in-place save keeps the old bytes when none can
// stand beside the file (the user's state folder), and how Load finds the
// copies that saves cut short left behind.
#include <cstring>

#include "eng_file.h"
#include "loaded_file.h"
#include "ownership.h"
#include "save_steps.h"

namespace engsave {

namespace {

const char kStateFolder[] = "Lexivane";
// The longest name a folder entry may have.
const size_t kMaxEntryName = 255;
// What CreateSideFile adds to a name: ".~", 12 digits, ".recovery".
const size_t kSideTail = 2 + 12 + 9;

bool MakeFolder(const char *folder)
{
    return CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Makes the folder and every folder on its way that is missing.
bool MakeFolders(char *folder, char separator)
{
    for (char *at = strchr(folder + 1, separator); at != nullptr; at = strchr(at + 1, separator)) {
        *at = '\0';
        bool made = at[-1] == ':' || MakeFolder(folder); // no drive of its own ("C:")
        *at = separator;
        if (!made)
            return false;
    }
    return MakeFolder(folder);
}

char SeparatorOf(const char *path)
{
    return strchr(path, '\\') != nullptr ? '\\' : '/';
}

} // namespace

HANDLE HoldStateFolder(char *folder, bool make)
{
    DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - sizeof kStateFolder - 1)
        return INVALID_HANDLE_VALUE;
    const char separator = SeparatorOf(folder);
    // The folders on the way are the user's own choice: links there are followed.
    if (make && !MakeFolders(folder, separator))
        return INVALID_HANDLE_VALUE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE parent = CreateFileA(folder, 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (parent == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    folder[length] = separator;
    strcpy(folder + length + 1, kStateFolder);
    if (make)
        MakePrivateFolder(folder);
    // Our own folder must be itself, not a link to another.
    HANDLE held = CreateFileA(folder, 0, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    CloseHandle(parent);
    if (held != INVALID_HANDLE_VALUE && !IsPrivateFolder(held)) {
        CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }
    return held;
}

bool StateCopyBase(const char *folder, const char *finalPath, char *base)
{
    // As much of the path as fits, its end first: the file's own name and the
    // folders nearest to it tell most.
    size_t folderLength = strlen(folder), pathLength = strlen(finalPath);
    if (folderLength + 1 + kSideTail + 1 >= MAX_PATH)
        return false;
    size_t room = MAX_PATH - 1 - folderLength - 1 - kSideTail;
    if (room > kMaxEntryName - kSideTail)
        room = kMaxEntryName - kSideTail;
    const char *from = pathLength > room ? finalPath + pathLength - room : finalPath;
    memcpy(base, folder, folderLength);
    base[folderLength] = SeparatorOf(folder);
    char *at = base + folderLength + 1;
    for (const char *c = from; *c != '\0'; ++c)
        *at++ = *c == '/' || *c == '\\' || *c == ':' ? '%' : *c;
    *at = '\0';
    return true;
}

} // namespace engsave

std::vector<std::string> RecoveryCopiesOf(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    char finalPath[MAX_PATH];
    bool known = FinalPathOf(file, finalPath);
    CloseHandle(file);
    if (!known)
        return {};
    std::vector<std::string> copies = engsave::SideFilesOf(finalPath, engsave::SideFile::Recovery);
    char folder[MAX_PATH], base[MAX_PATH];
    HANDLE state = engsave::HoldStateFolder(folder, false);
    if (state != INVALID_HANDLE_VALUE) {
        const std::vector<std::string> inState = engsave::StateCopyBase(folder, finalPath, base)
                                                     ? engsave::SideFilesOf(base, engsave::SideFile::Recovery)
                                                     : std::vector<std::string>();
        copies.insert(copies.end(), inState.begin(), inState.end());
        CloseHandle(state);
    }
    return copies;
}
