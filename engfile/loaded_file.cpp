// The file Load read, remembered for Save: its path, identity, final path and
// folder, and the identities a save leaves behind.
#include "loaded_file.h"

#include <cstring>

#include "save_folder.h"

namespace {

LoadedFile loaded;

} // namespace

bool RememberLoadedFile(const char *path, HANDLE file)
{
    ForgetLoadedFile();
    if (strlen(path) >= MAX_PATH)
        return true;
    strcpy(loaded.path, path);
    loaded.known = true;
    loaded.placed = false;
    if (!IdentityOf(file, &loaded.file) || !FinalPathOf(file, loaded.finalPath))
        return true;
    // The folder, found with no link followed, must hold the file read.
    HANDLE folder = engsave::HoldFolderOf(loaded.finalPath, FILE_FLAG_OPEN_REPARSE_POINT);
    if (folder == INVALID_HANDLE_VALUE)
        return GetLastError() != ERROR_NOT_ENOUGH_MEMORY;
    SetLastError(ERROR_SUCCESS);
    loaded.placed = IdentityOf(folder, &loaded.folder) && FileIsAt(loaded.file, loaded.finalPath);
    CloseHandle(folder);
    return loaded.placed || GetLastError() != ERROR_NOT_ENOUGH_MEMORY;
}

void ForgetLoadedFile()
{
    loaded.known = false;
}

void RememberSavedFile(const FileIdentity &file, const FileIdentity &folder)
{
    loaded.file = file;
    loaded.folder = folder;
    loaded.known = true;
}

const LoadedFile *LoadedFileFor(const char *path)
{
    return loaded.known && strcmp(loaded.path, path) == 0 ? &loaded : nullptr;
}
