// The crash-safe way: a temporary file beside the target, written, flushed
// and closed, then put in the target's place with everything the target had
// (owner, group, mode, ACL, extended attributes).
#include "file_identity.h"
#include "save_steps.h"
#include "waiting_open.h"

namespace engsave {

namespace {

// Readers may read the target while it is saved, and the replace may take its
// place; no one else writes it.
const DWORD kTargetShare = FILE_SHARE_READ | FILE_SHARE_DELETE;

// Whether the error of a temporary file that could not be made says that no
// such file can be made here (a folder the user cannot write, no room for
// the name), so that writing in place is the one way left. Names that others
// took are not among them: they never decide the road.
bool NoTempFileHere(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE;
}

// Whether a failed replace that left both files in place was refused for the
// target's sake (its owner, group, ACL or an attribute cannot be given to a
// new file, or it cannot be removed), so that writing into it may still work.
bool ReplaceRefused(DWORD error)
{
    return error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

bool Exists(const char *name)
{
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

// After a refused replace: the target again, opened without following a
// link, for the in-place way, but only if it is still the file it was.
SaveResult WriteInPlaceAgain(const char *finalPath, const FileIdentity &was, bool copyBeside,
                             const unsigned char *image, DWORD size)
{
    HANDLE target = OpenRegularFile(finalPath, FILE_FLAG_OPEN_REPARSE_POINT);
    if (target == INVALID_HANDLE_VALUE)
        return SaveResult::CreateFailed;
    FileIdentity now;
    if (!IdentityOf(target, &now) || !SameIdentity(now, was)) {
        CloseHandle(target);
        return SaveResult::CreateFailed;
    }
    return WriteInPlace(target, finalPath, copyBeside, image, size);
}

// WriteFlushClose, also telling which file it wrote.
bool WriteInfoFlushClose(HANDLE file, const unsigned char *image, DWORD size, FileIdentity *identity)
{
    if (IdentityOf(file, identity))
        return WriteFlushClose(file, image, size);
    CloseHandle(file);
    return false;
}

} // namespace

HANDLE OpenRegularFile(const char *path, DWORD flags)
{
    HANDLE file = CreateFileWaiting(path, GENERIC_READ | GENERIC_WRITE, kTargetShare, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | flags);
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) == FILE_TYPE_DISK)
        return file;
    CloseHandle(file);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

SaveResult ReplaceOrWriteInPlace(HANDLE target, const char *finalPath, const unsigned char *image, DWORD size,
                                 FileIdentity *written)
{
    const FileIdentity was = *written;
    FileIdentity made;
    char tempName[MAX_PATH];
    HANDLE temp = CreateSideFile(finalPath, target, FILE_FLAG_OPEN_REPARSE_POINT, tempName);
    if (temp == INVALID_HANDLE_VALUE) {
        if (NoTempFileHere(GetLastError()))
            return WriteInPlace(target, finalPath, true, image, size);
        CloseHandle(target);
        return SaveResult::CreateFailed;
    }
    if (!WriteInfoFlushClose(temp, image, size, &made)) {
        DeleteFileA(tempName);
        CloseHandle(target);
        return SaveResult::WriteFailed;
    }
    // The target stays open until its place is taken, so that no other save
    // of ours starts on it meanwhile; it shares deletion, which is all the
    // replace needs of it.
    bool replaced = ReplaceFileA(finalPath, tempName, nullptr, 0, nullptr, nullptr);
    DWORD error = GetLastError();
    bool tempGone = !Exists(tempName);
    CloseHandle(target);
    if (replaced || (error == ERROR_WRITE_FAULT && tempGone)) {
        // After a failed sync of the folder the new bytes are there, but not
        // known to be on the disk.
        *written = made;
        return replaced ? SaveResult::Saved : SaveResult::NotDurable;
    }
    if (tempGone)
        return SaveResult::WriteFailed;
    // The old file went and the new one did not come: move it in.
    if (!Exists(finalPath)) {
        if (!MoveFileExA(tempName, finalPath, MOVEFILE_WRITE_THROUGH))
            return SaveResult::WriteFailed;
        *written = made;
        return SaveResult::Saved;
    }
    // A folder that lets no file be removed would keep the recovery copy too.
    bool removable = RemoveSideFile(tempName);
    if (!ReplaceRefused(error))
        return SaveResult::WriteFailed;
    // The replace was refused (a bind mount, a sticky or append-only folder,
    // metadata that a new file cannot get, a file another program holds open)
    // and the target is as it was.
    return WriteInPlaceAgain(finalPath, was, removable, image, size);
}

SaveResult CreateNewFile(const char *path, NewFileAt at, const unsigned char *image, DWORD size, FileIdentity *written)
{
    char tempName[MAX_PATH];
    FileIdentity made;
    DWORD linkFlags = at == NewFileAt::LoadedPlace ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    HANDLE temp = CreateSideFile(path, nullptr, linkFlags, tempName);
    if (temp == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILENAME_EXCED_RANGE)
            return SaveResult::CreateFailed;
        // No room for a temporary name: with no old file to lose, the file is
        // written directly, and removed again if that fails.
        HANDLE file =
            CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | linkFlags, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return SaveResult::CreateFailed;
        if (WriteInfoFlushClose(file, image, size, written))
            return SaveResult::Saved;
        DeleteFileA(path);
        return SaveResult::WriteFailed;
    }
    if (!WriteInfoFlushClose(temp, image, size, &made)) {
        DeleteFileA(tempName);
        return SaveResult::WriteFailed;
    }
    // Never over a file that appeared meanwhile; over the link only when asked.
    DWORD flags = MOVEFILE_WRITE_THROUGH | (at == NewFileAt::LoadedPlace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExA(tempName, path, flags)) {
        *written = made;
        RemoveLeftovers(path);
        return SaveResult::Saved;
    }
    DWORD error = GetLastError();
    if (!Exists(tempName)) {
        if (error != ERROR_WRITE_FAULT)
            return SaveResult::WriteFailed;
        *written = made;
        return SaveResult::NotDurable;
    }
    DeleteFileA(tempName);
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? SaveResult::CreateFailed
                                                                       : SaveResult::WriteFailed;
}

} // namespace engsave
