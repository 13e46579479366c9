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

// Opens the directory that holds path, to sync it after a rename into it.
int OpenDirectoryOf(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (slash == nullptr)
        return OpenRetrying(".", O_RDONLY | O_DIRECTORY, 0);
    size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    char *directory = static_cast<char *>(malloc(length + 1));
    if (directory == nullptr) {
        errno = ENOMEM;
        return -1;
    }
    memcpy(directory, path, length);
    directory[length] = '\0';
    int fd = OpenRetrying(directory, O_RDONLY | O_DIRECTORY, 0);
    free(directory);
    return fd;
}

// Some file systems cannot sync a directory; that is no failure of the move.
bool SyncDirectory(int fd)
{
    return layer::RetryInterrupted([&] { return fsync(fd); }) == 0 || errno == EINVAL || errno == ENOTSUP;
}

// Gives the file at replacement the metadata of the file at replaced; both
// names must be files, not links. A part that cannot be given for want of
// rights (or of support for an attribute the replaced file has) is
// ERROR_ACCESS_DENIED.
bool GiveMetadata(const char *replaced, const char *replacement)
{
    int from = OpenRetrying(replaced, O_RDONLY | O_NOFOLLOW, 0);
    if (from < 0)
        return Failed(errno == ELOOP ? ERROR_UNABLE_TO_REMOVE_REPLACED : ErrorFromErrno(errno));
    int to = OpenRetrying(replacement, O_RDONLY | O_NOFOLLOW, 0);
    if (to < 0) {
        int error = errno;
        close(from);
        return Failed(error == ELOOP ? ERROR_UNABLE_TO_REMOVE_REPLACED : ErrorFromErrno(error));
    }
    bool given = layer::CopyMetadata(from, to) == 0;
    int error = errno;
    close(to);
    close(from);
    if (given)
        return true;
    bool refused = error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP;
    return Failed(refused ? ERROR_ACCESS_DENIED : ErrorFromErrno(error));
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
    const std::string from = SystemName(existingName), to = SystemName(newName);
    int directory = -1;
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        directory = OpenDirectoryOf(to.c_str());
        if (directory < 0)
            return Failed();
    }
    bool ok;
    if ((flags & MOVEFILE_REPLACE_EXISTING) != 0) {
        ok = rename(from.c_str(), to.c_str()) == 0 || Failed();
    } else {
        ok = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
        if (!ok && errno == EINVAL) {
            struct stat st;
            ok = lstat(to.c_str(), &st) != 0 && rename(from.c_str(), to.c_str()) == 0;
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
    return unlink(SystemName(fileName).c_str()) == 0 || Failed();
}

DWORD GetFileAttributesA(LPCSTR fileName)
{
    struct stat st;
    if (fileName == nullptr) {
        Failed(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (stat(SystemName(fileName).c_str(), &st) != 0) {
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
    const std::string to = SystemName(replacedName), from = SystemName(replacementName);
    if (!GiveMetadata(to.c_str(), from.c_str()))
        return FALSE;
    int directory = OpenDirectoryOf(to.c_str());
    if (directory < 0)
        return Failed();
    if (rename(from.c_str(), to.c_str()) != 0) {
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
    if (mkdir(SystemName(pathName).c_str(), 0777) == 0)
        return TRUE;
    if (errno == EEXIST)
        return Failed(ERROR_ALREADY_EXISTS);
    return Failed(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
}
