#include "eng_file.h"

#include <cstdlib>
#include <cstring>

#include "eng_image.h"
#include "loaded_file.h"
#include "save_folder.h"
#include "save_steps.h"
#include "windows_api.h"

// The save keeps the file it saves: links stay links, the file they name
// gets the bytes, and its owner, group, mode, ACL and extended attributes
// stay. By default it writes a temporary file beside that file and replaces
// it, so that a crash leaves either the old bytes or all the new ones. Where
// a replace would lose the file's identity or cannot be made, it writes in
// place, after a recovery copy of the old bytes, and writes them back if a
// step fails.

namespace {

// What a failed open of the file to save says of it.
SaveResult OpenFailure(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION ? SaveResult::InUse : SaveResult::CreateFailed;
}

// Whether a folder that could not be held is gone from its place, or a link
// stands there now.
bool FolderGone(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_STOPPED_ON_SYMLINK;
}

// Saves into the open regular file `target`, whose links-resolved path is
// finalPath (null when unknown); the folder that holds finalPath is held.
SaveResult SaveIntoOpenFile(HANDLE target, const char *finalPath, const unsigned char *image, DWORD size,
                            BY_HANDLE_FILE_INFORMATION *written)
{
    // While the target is held, no other save of ours is writing it, so what
    // the folder holds of ours beside it was left by saves that were cut short.
    if (finalPath != nullptr)
        engsave::RemoveLeftovers(finalPath);
    // A file with other names would keep its old bytes under them after a
    // replace, so it is written in place; so is one whose path is unknown.
    bool known = GetFileInformationByHandle(target, written) != FALSE;
    if (!known)
        written->nNumberOfLinks = 0;
    if (finalPath == nullptr || !known || written->nNumberOfLinks != 1)
        return engsave::WriteInPlace(target, finalPath, true, image, size);
    return engsave::ReplaceOrWriteInPlace(target, finalPath, image, size, written);
}

// A path that Load did not read: the open follows every link to the file the
// path finally names, and tells whether it may be written at all. The folder
// is then held, found again with no link followed, and must still hold that
// file; for a new file, the folder the path names is held.
SaveResult SaveAtPath(const char *path, const unsigned char *image, DWORD size, BY_HANDLE_FILE_INFORMATION *written)
{
    HANDLE target = engsave::OpenRegularFile(path, 0);
    if (target == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return OpenFailure(GetLastError());
        HANDLE folder = engsave::HoldFolderOf(path, 0);
        if (folder == INVALID_HANDLE_VALUE)
            return SaveResult::CreateFailed;
        SaveResult result = engsave::CreateNewFile(path, engsave::NewFileAt::GivenPath, image, size, written);
        CloseHandle(folder);
        return result;
    }
    char finalPath[MAX_PATH];
    if (!FinalPathOf(target, finalPath))
        return SaveIntoOpenFile(target, nullptr, image, size, written);
    HANDLE folder = engsave::HoldFolderOf(finalPath, FILE_FLAG_OPEN_REPARSE_POINT);
    if (folder == INVALID_HANDLE_VALUE) {
        CloseHandle(target);
        return FolderGone(GetLastError()) ? SaveResult::FolderChanged : SaveResult::CreateFailed;
    }
    if (!engsave::FileIsAt(target, finalPath)) {
        CloseHandle(folder);
        CloseHandle(target);
        return SaveResult::FolderChanged;
    }
    SaveResult result = SaveIntoOpenFile(target, finalPath, image, size, written);
    CloseHandle(folder);
    return result;
}

// The place Load read, in the folder held as Load found it, with no link
// followed that was not there then. What stands there now must be the file
// read, unless `over` says otherwise; a link there is replaced, never
// followed.
SaveResult SaveInLoadedFolder(const LoadedFile &loaded, SaveOver over, const unsigned char *image, DWORD size,
                              BY_HANDLE_FILE_INFORMATION *written)
{
    const bool onlyLoaded = over == SaveOver::LoadedFileOnly;
    // No regular file stands at the place: a new one takes it, when asked.
    auto newFileThere = [&] {
        if (onlyLoaded)
            return SaveResult::FileChanged;
        return engsave::CreateNewFile(loaded.finalPath, engsave::NewFileAt::LoadedPlace, image, size, written);
    };
    HANDLE target = engsave::OpenRegularFile(loaded.finalPath, FILE_FLAG_OPEN_REPARSE_POINT);
    if (target == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_STOPPED_ON_SYMLINK;
        return gone ? newFileThere() : OpenFailure(error);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(target, &info)) {
        CloseHandle(target);
        return SaveResult::CreateFailed;
    }
    // Where the system opens a link itself rather than refusing it.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(target);
        return newFileThere();
    }
    if (onlyLoaded && !SameFile(loaded.identity, info)) {
        CloseHandle(target);
        return SaveResult::FileChanged;
    }
    return SaveIntoOpenFile(target, loaded.finalPath, image, size, written);
}

// The loaded place, once its folder is held and found to be the one Load
// read from (or, when `over` allows, whatever folder stands there now).
SaveResult SaveAtLoadedPlace(const LoadedFile &loaded, SaveOver over, const unsigned char *image, DWORD size,
                             BY_HANDLE_FILE_INFORMATION *written, BY_HANDLE_FILE_INFORMATION *folderInfo)
{
    HANDLE folder = engsave::HoldFolderOf(loaded.finalPath, FILE_FLAG_OPEN_REPARSE_POINT);
    if (folder == INVALID_HANDLE_VALUE) {
        bool gone = FolderGone(GetLastError());
        return gone && over == SaveOver::LoadedFileOnly ? SaveResult::FolderChanged : SaveResult::CreateFailed;
    }
    SaveResult result;
    if (!GetFileInformationByHandle(folder, folderInfo))
        result = SaveResult::CreateFailed;
    else if (over == SaveOver::LoadedFileOnly && !SameFile(loaded.folder, *folderInfo))
        result = SaveResult::FolderChanged;
    else
        result = SaveInLoadedFolder(loaded, over, image, size, written);
    CloseHandle(folder);
    return result;
}

SaveResult SaveImage(const char *path, SaveOver over, const unsigned char *image, DWORD size)
{
    const LoadedFile *loaded = LoadedFileFor(path);
    BY_HANDLE_FILE_INFORMATION written = {}; // no links: not known
    BY_HANDLE_FILE_INFORMATION folder = {};
    SaveResult result;
    if (loaded == nullptr)
        result = SaveAtPath(path, image, size, &written);
    else if (loaded->placed)
        result = SaveAtLoadedPlace(*loaded, over, image, size, &written, &folder);
    else // its folder moved while Load read it
        result = over == SaveOver::LoadedFileOnly ? SaveResult::FolderChanged : SaveAtPath(path, image, size, &written);
    // From now on Save compares with the file it wrote, and its folder.
    bool wrote = result == SaveResult::Saved || result == SaveResult::NotDurable;
    if (wrote && loaded != nullptr && loaded->placed && written.nNumberOfLinks > 0) {
        RememberSavedFile(written);
        RememberSavedFolder(folder);
    }
    return result;
}

} // namespace

SaveResult SaveFileBytes(const char *path, const void *bytes, size_t size, SaveOver over)
{
    if (size > 0xFFFFFFFFu) // one WriteFile call
        return SaveResult::TooLarge;
    return SaveImage(path, over, static_cast<const unsigned char *>(bytes), static_cast<DWORD>(size));
}

SaveResult SaveEngFile(const char *path, SaveOver over)
{
    // The whole file goes out in one WriteFile call rather than one per entry.
    unsigned char *image = nullptr;
    size_t size = 0;
    SaveResult built = BuildImageForSave(&image, &size);
    if (built != SaveResult::Saved)
        return built;
    SaveResult result = SaveFileBytes(path, image, size, over);
    free(image);
    return result;
}
