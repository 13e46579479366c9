// The folder part of a path, and the handle a save holds on that folder.
#include "save_folder.h"

#include <cstring>

namespace engsave {

bool FolderPart(const char *path, char *folder)
{
    size_t length = strlen(path);
    while (length > 0 && path[length - 1] != '/' && path[length - 1] != '\\')
        --length;
    if (length == 0) {
        strcpy(folder, ".");
        return true;
    }
    // The separator stays where it is all there is of the folder ("/", "C:\").
    size_t keep = length == 1 || path[length - 2] == ':' ? length : length - 1;
    if (keep >= MAX_PATH)
        return false;
    memcpy(folder, path, keep);
    folder[keep] = '\0';
    return true;
}

HANDLE HoldFolderOf(const char *path, DWORD flags)
{
    char folder[MAX_PATH];
    if (!FolderPart(path, folder)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(folder, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

} // namespace engsave
