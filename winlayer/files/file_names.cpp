// The calls on names: moving, replacing and deleting files, their
// attributes, and new folders.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "file_metadata.h"
#include "files_common.h"
#include "retry.h"
#include "win_functions.h"

using layer::FileOp;
using namespace layer::files;

namespace {

// Some file systems cannot sync a directory; that is no failure of the move.
bool SyncDirectory(int fd)
{
    return layer::RetryInterrupted([&] { return fsync(fd); }) == 0 || errno == EINVAL || errno == ENOTSUP;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Gives the file at `replacement` the metadata of the file at `replaced`;
// both names must be files, not links. A replacement made with a template
// takes it from the template's open handle, which must still be the file at
// `replaced`; one made otherwise, from the file the name opens. A part that
// cannot be given for want of rights (or of support for an attribute or flag
// the replaced file has) is ERROR_ACCESS_DENIED.
bool GiveMetadata(const Place &replaced, const Place &replacement)
{
    struct stat target, made;
    if (fstatat(replaced.at, replaced.name.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0)
        return Failed();
    if (fstatat(replacement.at, replacement.name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
        return Failed();
    if (!S_ISREG(target.st_mode) || !S_ISREG(made.st_mode))
        return Failed(ERROR_UNABLE_TO_REMOVE_REPLACED);
    int from = -1, to = -1;
    if (const FileRecord *model = FindModelOf(made)) {
        struct stat held;
        if (fstat(model->fd, &held) != 0 || !SameFile(held, target))
            return Failed(ERROR_UNABLE_TO_REMOVE_REPLACED);
        from = dup(model->fd);
        to = dup(model->madeFd);
    } else {
        from = OpenRetrying(replaced, O_RDONLY | O_NOFOLLOW, 0);
        to = OpenRetrying(replacement, O_RDONLY | O_NOFOLLOW, 0);
    }
    int error = errno;
    bool given = from >= 0 && to >= 0 && layer::CopyMetadata(from, to) == 0;
    if (from >= 0 && to >= 0)
        error = errno;
    if (from >= 0)
        close(from);
    if (to >= 0)
        close(to);
    if (given)
        return true;
    bool refused = error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP;
    return Failed(error == ELOOP ? ERROR_UNABLE_TO_REMOVE_REPLACED
                  : refused      ? ERROR_ACCESS_DENIED
                                 : ErrorFromErrno(error));
}

} // namespace

// Without MOVEFILE_REPLACE_EXISTING, RENAME_NOREPLACE where the file system
// has it, else a check of the target (a link counts) and then the rename.
// With MOVEFILE_WRITE_THROUGH the directory is opened before the rename, so
// that only its sync can fail after the file has moved.
BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags)
{
    const Call call(FileOp::Move);
    if (call.outcome != Outcome::Normal || existingName == nullptr || newName == nullptr)
        return Failed(ERROR_GEN_FAILURE);
    const Place from = PlaceOf(SystemName(existingName)), to = PlaceOf(SystemName(newName));
    int directory = -1;
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        directory = OpenFolderOf(to);
        if (directory < 0)
            return Failed();
    }
    const char *fromName = from.name.c_str(), *toName = to.name.c_str();
    bool ok;
    if ((flags & MOVEFILE_REPLACE_EXISTING) != 0) {
        ok = renameat(from.at, fromName, to.at, toName) == 0 || Failed();
    } else {
        ok = renameat2(from.at, fromName, to.at, toName, RENAME_NOREPLACE) == 0;
        if (!ok && errno == EINVAL) {
            struct stat st;
            ok = fstatat(to.at, toName, &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                 renameat(from.at, fromName, to.at, toName) == 0;
        }
        ok = ok || Failed();
    }
    if (directory >= 0) {
        ok = ok && (SyncDirectory(directory) || Failed(ERROR_WRITE_FAULT));
        close(directory);
    }
    return ok;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    const Call call(FileOp::Delete);
    if (call.outcome != Outcome::Normal || fileName == nullptr)
        return Failed(ERROR_GEN_FAILURE);
    const Place place = PlaceOf(SystemName(fileName));
    return unlinkat(place.at, place.name.c_str(), 0) == 0 || Failed();
}

DWORD GetFileAttributesA(LPCSTR fileName)
{
    struct stat st;
    if (fileName == nullptr) {
        Failed(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const Place place = PlaceOf(SystemName(fileName));
    if (fstatat(place.at, place.name.c_str(), &st, 0) != 0) {
        Failed();
        return INVALID_FILE_ATTRIBUTES;
    }
    return Attributes(st);
}

// Every step that can fail, the metadata given to the replacement and the
// directory opened, comes before the rename; only the sync follows it.
BOOL ReplaceFileA(LPCSTR replacedName, LPCSTR replacementName, LPCSTR backupName, DWORD flags, LPVOID exclude,
                  LPVOID reserved)
{
    (void)flags;
    const Call call(FileOp::Replace);
    if (call.outcome != Outcome::Normal)
        return Failed(ERROR_UNABLE_TO_REMOVE_REPLACED);
    if (replacedName == nullptr || replacementName == nullptr || backupName != nullptr || exclude != nullptr ||
        reserved != nullptr)
        return Failed(ERROR_INVALID_PARAMETER);
    const Place to = PlaceOf(SystemName(replacedName)), from = PlaceOf(SystemName(replacementName));
    if (!GiveMetadata(to, from))
        return FALSE;
    int directory = OpenFolderOf(to);
    if (directory < 0)
        return Failed();
    if (renameat(from.at, from.name.c_str(), to.at, to.name.c_str()) != 0) {
        close(directory);
        return Failed(ERROR_UNABLE_TO_REMOVE_REPLACED);
    }
    bool synced = SyncDirectory(directory);
    close(directory);
    return synced || Failed(ERROR_WRITE_FAULT);
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security)
{
    (void)security;
    const Call call(FileOp::MakeDirectory);
    if (call.outcome != Outcome::Normal || pathName == nullptr)
        return Failed(pathName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_GEN_FAILURE);
    const Place place = PlaceOf(SystemName(pathName));
    if (mkdirat(place.at, place.name.c_str(), 0777) == 0)
        return TRUE;
    if (errno == EEXIST)
        return Failed(ERROR_ALREADY_EXISTS);
    return Failed(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
}
