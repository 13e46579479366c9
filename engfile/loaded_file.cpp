#include "loaded_file.h"

#include <cstring>

#include "save_folder.h"

namespace {

LoadedFile loaded;

} // namespace

bool FinalPathOf(HANDLE file, char *out)
{
    char raw[MAX_PATH];
    DWORD length = GetFinalPathNameByHandleA(file, raw, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const char kLocal[] = "\\\\?\\";
    const char kUnc[] = "\\\\?\\UNC\\";
    if (strncmp(raw, kUnc, sizeof kUnc - 1) == 0) {
        out[0] = '\\';
        out[1] = '\\';
        strcpy(out + 2, raw + sizeof kUnc - 1);
    } else if (strncmp(raw, kLocal, sizeof kLocal - 1) == 0) {
        strcpy(out, raw + sizeof kLocal - 1);
    } else {
        strcpy(out, raw);
    }
    return true;
}

bool RememberLoadedFile(const char *path, HANDLE file)
{
    ForgetLoadedFile();
    if (strlen(path) >= MAX_PATH)
        return true;
    strcpy(loaded.path, path);
    loaded.known = true;
    loaded.placed = false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) || !FinalPathOf(file, loaded.finalPath))
        return true;
    // The folder, found with no link followed, must hold the file read.
    HANDLE folder = engsave::HoldFolderOf(loaded.finalPath, FILE_FLAG_OPEN_REPARSE_POINT);
    if (folder == INVALID_HANDLE_VALUE)
        return GetLastError() != ERROR_NOT_ENOUGH_MEMORY;
    SetLastError(ERROR_SUCCESS);
    loaded.placed = GetFileInformationByHandle(folder, &loaded.folder) && engsave::FileIsAt(file, loaded.finalPath);
    CloseHandle(folder);
    loaded.identity = info;
    return loaded.placed || GetLastError() != ERROR_NOT_ENOUGH_MEMORY;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

void ForgetLoadedFile()
{
    loaded.known = false;
}

void RememberSavedFile(const BY_HANDLE_FILE_INFORMATION &info)
{
    loaded.identity = info;
    loaded.known = true;
}

void RememberSavedFolder(const BY_HANDLE_FILE_INFORMATION &info)
{
    loaded.folder = info;
}

const LoadedFile *LoadedFileFor(const char *path)
{
    return loaded.known && strcmp(loaded.path, path) == 0 ? &loaded : nullptr;
}
