// CreateFileA and CloseHandle: the handle records, and the handles of what
// file_creation.cpp opens, with their sharing locks. A bad handle (null,
// INVALID_HANDLE_VALUE, closed, or any other value) makes a call fail.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_locks.h"
#include "file_paths.h"
#include "files_common.h"
#include "retry.h"
#include "win_functions.h"

using layer::FileOp;

namespace {

using layer::files::FileRecord;

layer::files::HandleList<FileRecord> gOpenFiles;

} // namespace

namespace layer::files {

FileRecord *FindFile(HANDLE handle)
{
    return gOpenFiles.Find(handle);
}

int OpenFileRecords()
{
    return gOpenFiles.Count();
}

const HandleList<FileRecord> &OpenFiles()
{
    return gOpenFiles;
}

} // namespace layer::files

using namespace layer::files;

namespace {

// The open() access flags of a handle's access, or -1 for any other access.
int OpenFlagsOf(DWORD access)
{
    switch (access) {
    case GENERIC_READ:
        return O_RDONLY;
    case GENERIC_WRITE:
        return O_WRONLY;
    case GENERIC_READ | GENERIC_WRITE:
        return O_RDWR;
    default:
        return -1;
    }
}

// A new file made under a template stays private (0600, whatever the umask)
// until ReplaceFileA gives it the metadata of the file it replaces; with a
// default ACL from its folder, the mask is then empty.
bool MakePrivate(int fd)
{
    return fchmod(fd, 0600) == 0;
}

// Empties the file of a new handle. A handle that only reads empties it
// through a second descriptor, as O_TRUNC would have.
bool Truncate(int fd, int flags)
{
    int writer = fd;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        writer = layer::ReopenFile(fd, O_WRONLY);
        if (writer < 0)
            return false;
    }
    int result = layer::RetryInterrupted([&] { return ftruncate(writer, 0); });
    layer::CloseKeepingErrno(writer, fd);
    return result == 0;
}

// Takes the sharing locks of a new handle of a regular file; anything else
// is not shared or refused.
bool Share(int fd, const struct stat &st, DWORD access, DWORD shareMode, int *lockFd)
{
    *lockFd = -1;
    return !S_ISREG(st.st_mode) || layer::TakeShareLocks(fd, access, shareMode, lockFd) == 0;
}

// A new record for fd, or null when memory runs out.
FileRecord *NewRecord(int fd, int lockFd)
{
    FileRecord *record = static_cast<FileRecord *>(malloc(sizeof(FileRecord)));
    if (record == nullptr)
        return nullptr;
    record->fd = fd;
    record->lockFd = lockFd;
    record->madeFd = -1;
    record->held = nullptr;
    return record;
}

// A folder's handle, as FILE_FLAG_BACKUP_SEMANTICS opens one: for its identity
// and, when it does not share deletion, for holding the folder at its name.
HANDLE FolderHandle(int fd, const std::string &name, DWORD shareMode)
{
    FileRecord *record = NewRecord(fd, -1);
    char *held = nullptr;
    if ((shareMode & FILE_SHARE_DELETE) == 0 && (held = static_cast<char *>(malloc(name.size() + 1))) != nullptr)
        memcpy(held, name.c_str(), name.size() + 1);
    if (record == nullptr || ((shareMode & FILE_SHARE_DELETE) == 0 && held == nullptr)) {
        free(record);
        free(held);
        close(fd);
        Failed(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    record->held = held;
    gOpenFiles.Add(record);
    return record;
}

// Records the error of an open that failed, as errno tells it; an open that
// was to follow no link and met one fails with ERROR_STOPPED_ON_SYMLINK.
HANDLE OpenFailed(const Place &place, bool noLinks)
{
    Failed(noLinks && StoppedOnLink(place, errno) ? ERROR_STOPPED_ON_SYMLINK : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
}

// The record of CreateFileA's template into *model, null for no template;
// false, with ERROR_INVALID_HANDLE, for a value that is no open file.
bool FindModel(HANDLE templateFile, FileRecord **model)
{
    *model = nullptr;
    if (templateFile == nullptr || templateFile == INVALID_HANDLE_VALUE)
        return true;
    *model = FindFile(templateFile);
    return *model != nullptr || Failed(ERROR_INVALID_HANDLE);
}

// What CreateFileA asks of the handle of a file.
struct Asked {
    DWORD access;
    DWORD shareMode;
    int flags;         // open()'s access flags for access
    FileRecord *model; // the template's record, or null
};

// The handle of the file just opened as fd at place, created (new) or to be
// truncated as OpenForCreation said. A folder is refused; otherwise the
// share locks are taken and the file emptied, and a new file made under a
// template is kept private and known to the template's record. When any of
// it fails, fd is closed and a file made here removed.
HANDLE FileHandle(const Place &place, int fd, const Asked &asked, bool created, bool truncate)
{
    struct stat st;
    FileRecord *record = nullptr;
    int lockFd = -1, madeFd = -1;
    const bool modelled = created && asked.model != nullptr;
    bool ok = fstat(fd, &st) == 0 || Failed();
    ok = ok && (!S_ISDIR(st.st_mode) || Failed(ERROR_ACCESS_DENIED));
    ok = ok && (Share(fd, st, asked.access, asked.shareMode, &lockFd) || Failed());
    ok = ok && (!truncate || Truncate(fd, asked.flags) || Failed());
    ok = ok && (!modelled || MakePrivate(fd) || Failed());
    ok = ok && (!modelled || (madeFd = fcntl(fd, F_DUPFD_CLOEXEC, 0)) >= 0 || Failed());
    ok = ok && ((record = NewRecord(fd, lockFd)) != nullptr || Failed(ERROR_NOT_ENOUGH_MEMORY));
    if (!ok) {
        if (madeFd >= 0)
            close(madeFd);
        if (lockFd >= 0)
            close(lockFd);
        close(fd);
        if (created)
            unlinkat(place.at, place.name.c_str(), 0);
        return INVALID_HANDLE_VALUE;
    }
    if (modelled) {
        if (asked.model->madeFd >= 0)
            close(asked.model->madeFd);
        asked.model->madeFd = madeFd;
    }
    gOpenFiles.Add(record);
    return record;
}

} // namespace

// The template is checked before anything is opened. An existing file is
// emptied only once the share modes let the handle stay, and a file made here
// is removed again when the handle cannot stay. A file made with a template
// stays known to the template's handle, which gives it the metadata that
// ReplaceFileA carries over.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE templateFile)
{
    (void)security;
    const Call call(FileOp::Create);
    if (call.outcome != Outcome::Normal || fileName == nullptr) {
        Failed(ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    const std::string name = SystemName(fileName);
    const Place place = PlaceOf(name);
    const bool noLinks = (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
    if ((flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0 && creation == OPEN_EXISTING) {
        int folder = OpenRetrying(place, O_PATH | O_DIRECTORY, 0, noLinks);
        if (folder >= 0)
            return FolderHandle(folder, name, shareMode);
        if (errno != ENOTDIR)
            return OpenFailed(place, noLinks);
    }
    Asked asked = {access, shareMode, OpenFlagsOf(access), nullptr};
    if (asked.flags < 0) {
        Failed(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!FindModel(templateFile, &asked.model))
        return INVALID_HANDLE_VALUE;

    bool created = false, truncate = false;
    const mode_t newMode = asked.model != nullptr ? 0600 : 0666;
    int fd = OpenForCreation(place, asked.flags, creation, newMode, noLinks, &created, &truncate);
    if (fd < 0)
        return OpenFailed(place, noLinks);
    return FileHandle(place, fd, asked, created, truncate);
}

// The descriptor is released even when close() reports an error.
BOOL CloseHandle(HANDLE object)
{
    const Call call(FileOp::Close);
    const Outcome outcome = call.outcome;
    FileRecord *record = FindFile(object);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    gOpenFiles.Remove(record);
    if (record->lockFd >= 0)
        close(record->lockFd);
    if (record->madeFd >= 0)
        close(record->madeFd);
    free(record->held);
    int result = close(record->fd);
    int error = errno;
    free(record);
    if (result != 0)
        return Failed(ErrorFromErrno(error));
    return outcome == Outcome::Normal || Failed(ERROR_GEN_FAILURE);
}
