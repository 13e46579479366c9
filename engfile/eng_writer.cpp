// SaveEngFile and SaveFileBytes: which file a save writes and through which
// opened folder, before the replace or in-place steps write it.
#include "eng_file.h"

#include <cstdlib>
#include <cstring>

#include "eng_image.h"
#include "file_identity.h"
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
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return SaveResult::NotFound;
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
                            FileIdentity *written)
{
    // While the target is held, no other save of ours is writing it, so what
    // the folder holds of ours beside it was left by saves that were cut short.
    if (finalPath != nullptr)
        engsave::RemoveLeftovers(finalPath);
    // A file with other names would keep its old bytes under them after a
    // replace, so it is written in place; so is one whose path is unknown.
    BY_HANDLE_FILE_INFORMATION info;
    bool oneName = GetFileInformationByHandle(target, &info) && info.nNumberOfLinks == 1;
    bool identified = IdentityOf(target, written);
    if (!identified)
        *written = FileIdentity{}; // not known
    if (finalPath == nullptr || !oneName || !identified)
        return engsave::WriteInPlace(target, finalPath, true, image, size);
    return engsave::ReplaceOrWriteInPlace(target, finalPath, image, size, written);
}

// A path that Load did not read: the open follows every link to the file the
// path finally names, and tells whether it may be written at all. The folder
// is then held, found again with no link followed, and must still hold that
// file; for a new file, the folder the path names is held.
SaveResult SaveAtPath(const char *path, const unsigned char *image, DWORD size, FileIdentity *written)
{
    HANDLE target = engsave::OpenRegularFile(path, 0);
    if (target == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return OpenFailure(GetLastError());
        HANDLE folder = engsave::HoldFolderOf(path, 0);
        if (folder == INVALID_HANDLE_VALUE)
            return FolderGone(GetLastError()) ? SaveResult::NotFound : SaveResult::CreateFailed;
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
    FileIdentity identity;
    if (!IdentityOf(target, &identity) || !FileIsAt(identity, finalPath)) {
        CloseHandle(folder);
        CloseHandle(target);
        return SaveResult::FolderChanged;
    }
    SaveResult result = SaveIntoOpenFile(target, finalPath, image, size, written);
    CloseHandle(folder);
    return result;
}

// The place Load read, in its folder, now held: the folder must be the one
// Load read from and the file there the one it read, unless `over` says
// otherwise. No link is followed that was not there at Load; a link standing
// at the place is replaced, never followed.
SaveResult SaveAtLoadedPlace(const LoadedFile &loaded, SaveOver over, HANDLE folder, const unsigned char *image,
                             DWORD size, FileIdentity *written)
{
    const bool onlyLoaded = over == SaveOver::LoadedFileOnly;
    FileIdentity now;
    if (!IdentityOf(folder, &now))
        return SaveResult::CreateFailed;
    if (onlyLoaded && !SameIdentity(loaded.folder, now))
        return SaveResult::FolderChanged;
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
    if (!GetFileInformationByHandle(target, &info) || !IdentityOf(target, &now)) {
        CloseHandle(target);
        return SaveResult::CreateFailed;
    }
    // Where the system opens a link itself rather than refusing it.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(target);
        return newFileThere();
    }
    if (onlyLoaded && !SameIdentity(loaded.file, now)) {
        CloseHandle(target);
        return SaveResult::FileChanged;
    }
    return SaveIntoOpenFile(target, loaded.finalPath, image, size, written);
}

SaveResult SaveImage(const char *path, SaveOver over, const unsigned char *image, DWORD size)
{
    const LoadedFile *loaded = LoadedFileFor(path);
    const bool onlyLoaded = over == SaveOver::LoadedFileOnly;
    FileIdentity written = {}; // index 0: not known
    if (loaded == nullptr)
        return SaveAtPath(path, image, size, &written);
    if (!loaded->placed) // its folder moved while Load read it
        return onlyLoaded ? SaveResult::FolderChanged : SaveAtPath(path, image, size, &written);
    HANDLE folder = engsave::HoldFolderOf(loaded->finalPath, FILE_FLAG_OPEN_REPARSE_POINT);
    if (folder == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (onlyLoaded && FolderGone(error))
            return SaveResult::FolderChanged;
        // Told to write whatever is there: nothing is written through a link.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SaveResult::NotFound
                                                                              : SaveResult::CreateFailed;
    }
    SaveResult result = SaveAtLoadedPlace(*loaded, over, folder, image, size, &written);
    // From now on Save compares with the file it wrote, and its folder.
    FileIdentity folderNow;
    bool wrote = result == SaveResult::Saved || result == SaveResult::NotDurable;
    if (wrote && written.index != 0 && IdentityOf(folder, &folderNow))
        RememberSavedFile(written, folderNow);
    CloseHandle(folder);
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
