// The Windows file functions over POSIX, with the results the program relies
// on. A handle is a heap record holding a descriptor; the live records form a
// list, so a handle is checked against it before use and a bad one (null,
// INVALID_HANDLE_VALUE, closed, or any other value) makes the call fail.
// Used from one thread only.
#include "win_functions.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codepage.h"
#include "file_faults.h"
#include "file_locks.h"
#include "file_metadata.h"
#include "file_paths.h"

using layer::FileOp;

namespace {

struct FileRecord {
    int fd;
    int lockFd; // holds the sharing locks for fd, or -1
    FileRecord *next;
};

FileRecord *openFiles = nullptr;

// A search of FindFirstFileA: the open folder and the pattern of names, in
// the ANSI code page.
struct FindRecord {
    DIR *folder;
    char pattern[MAX_PATH];
    FindRecord *next;
};

FindRecord *openFinds = nullptr;

DWORD lastError = ERROR_SUCCESS;

// The Windows code nearest to a POSIX error.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// Records errno as the last error and answers false, for `return Failed();`.
bool Failed()
{
    lastError = ErrorFromErrno(errno);
    return false;
}

// Records a Windows error code and answers false.
bool Failed(DWORD error)
{
    lastError = error;
    return false;
}

// The largest piece handed to one read() or write().
const size_t kMaxChunk = INT_MAX;

// Moves `wanted` bytes with repeated calls of step(offset, count) (a read() or
// write() at that offset of the buffer), over partial transfers and
// interruptions. Stops early when a call moves nothing (the end of a file) or
// fails; the bytes moved are counted in `done` either way. False on failure.
template <typename Step> bool Transfer(DWORD wanted, DWORD *done, Step step)
{
    *done = 0;
    while (*done < wanted) {
        size_t piece = wanted - *done < kMaxChunk ? wanted - *done : kMaxChunk;
        ssize_t moved = step(*done, piece);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return false;
        if (moved == 0)
            break;
        *done += static_cast<DWORD>(moved);
    }
    return true;
}

// Runs step (a write() or ftruncate()) with SIGXFSZ blocked, so that going
// past the file size limit is an EFBIG failure and not the end of the
// process. A SIGXFSZ the step raised is taken back before the mask returns;
// the signal's disposition is not touched.
template <typename Step> auto WithoutSizeSignal(Step step)
{
    sigset_t size, old, pending;
    sigemptyset(&size);
    sigaddset(&size, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &size, &old);
    auto result = step();
    int error = errno;
    if (!sigismember(&old, SIGXFSZ) && sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
        const struct timespec now = {0, 0};
        sigtimedwait(&size, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return result;
}

FileRecord *FindFile(HANDLE handle)
{
    for (FileRecord *record = openFiles; record != nullptr; record = record->next) {
        if (static_cast<void *>(record) == handle)
            return record;
    }
    return nullptr;
}

void Forget(FileRecord *record)
{
    for (FileRecord **link = &openFiles; *link != nullptr; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return;
        }
    }
}

// What the fault hook makes of the present call; always Normal in the
// shipped library, which has no hook.
enum class Outcome { Normal, Fail, Short };

#if LAYER_FILE_FAULTS

using layer::KillPoint;

const int kFileOps = static_cast<int>(FileOp::Info) + 1;

struct Fault {
    int countdown; // 0: none pending
    bool shortTransfer;
};

Fault faults[kFileOps];
int calls[kFileOps];
int allCalls = 0;
int killCountdown = 0;  // 0: none pending
KillPoint killPoint;    // where the call killCountdown reaches dies
bool killAtEnd = false; // the present call dies once done, or WriteFile midway

Outcome NextCall(FileOp op)
{
    ++allCalls;
    if (killCountdown > 0 && --killCountdown == 0) {
        if (killPoint == KillPoint::Before)
            raise(SIGKILL);
        killAtEnd = true;
    }
    int i = static_cast<int>(op);
    ++calls[i];
    Fault &fault = faults[i];
    if (fault.countdown > 0 && --fault.countdown == 0)
        return fault.shortTransfer ? Outcome::Short : Outcome::Fail;
    return Outcome::Normal;
}

// Whether the present call is to die midway: only WriteFile asks.
bool KillMidway()
{
    return killAtEnd && killPoint == KillPoint::Midway;
}

void EndOfCall()
{
    if (killAtEnd)
        raise(SIGKILL);
}

#else

Outcome NextCall(FileOp)
{
    return Outcome::Normal;
}

bool KillMidway()
{
    return false;
}

void EndOfCall() {}

#endif

// One call of a file function, as the hook sees it: counted, perhaps failed,
// and perhaps the process's end, once the call has done its work.
class Call {
public:
    explicit Call(FileOp op) : outcome(NextCall(op)) {}
    ~Call() { EndOfCall(); }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    const Outcome outcome;
};

// Never blocks: a FIFO or device opens at once and GetFileType tells what it
// is, and a terminal does not become the controlling one. With noLinks a link
// anywhere in the name makes it fail with ELOOP.
int OpenRetrying(const char *name, int flags, mode_t mode, bool noLinks = false)
{
    flags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (noLinks)
        return layer::OpenWithoutLinks(name, flags, mode);
    int fd;
    do {
        fd = open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens name as creation asks; created tells whether the file is new, and
// truncate whether an existing file is to be emptied, once the handle may
// stay. A new file gets newMode; O_EXCL makes any existing name, a dangling
// link too, an EEXIST.
int OpenForCreation(const char *name, int flags, DWORD creation, mode_t newMode, bool noLinks, bool *created,
                    bool *truncate)
{
    *created = false;
    *truncate = false;
    switch (creation) {
    case OPEN_EXISTING:
        return OpenRetrying(name, flags, 0, noLinks);
    case CREATE_NEW: {
        int fd = OpenRetrying(name, flags | O_CREAT | O_EXCL, newMode, noLinks);
        *created = fd >= 0;
        return fd;
    }
    case CREATE_ALWAYS: {
        // Tried as a new file first, so that a template applies only to a new one.
        int fd = OpenRetrying(name, flags | O_CREAT | O_EXCL, newMode, noLinks);
        if (fd >= 0) {
            *created = true;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        fd = OpenRetrying(name, flags, 0, noLinks);
        *truncate = fd >= 0;
        return fd;
    }
    default:
        errno = EINVAL;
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

// Whether an open that was to follow no link failed because of one: ELOOP,
// or a name that exists because it is a link.
bool StoppedOnLink(const char *name, int error)
{
    struct stat st;
    return error == ELOOP || (error == EEXIST && lstat(name, &st) == 0 && S_ISLNK(st.st_mode));
}

// Empties the file of a new handle. A handle that only reads empties it
// through a second descriptor, as O_TRUNC would have.
bool Truncate(int fd, int flags)
{
    int writer = fd;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        char name[64];
        snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
        writer = OpenRetrying(name, O_WRONLY, 0);
        if (writer < 0)
            return false;
    }
    int result;
    do {
        result = ftruncate(writer, 0);
    } while (result != 0 && errno == EINTR);
    int error = errno;
    if (writer != fd)
        close(writer);
    errno = error;
    return result == 0;
}

// Takes the sharing locks of a new handle of a regular file; anything else
// is not shared or refused.
bool Share(int fd, const struct stat &st, DWORD access, DWORD shareMode, int *lockFd)
{
    *lockFd = -1;
    return !S_ISREG(st.st_mode) || layer::TakeShareLocks(fd, access, shareMode, lockFd) == 0;
}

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
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 || errno == EINVAL || errno == ENOTSUP;
}

// A file without the owner's write bit counts as read-only.
DWORD Attributes(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    if ((st.st_mode & S_IWUSR) == 0)
        return FILE_ATTRIBUTE_READONLY;
    return FILE_ATTRIBUTE_NORMAL;
}

// 100-nanosecond steps since 1601-01-01.
FILETIME FileTime(const struct timespec &time)
{
    const int64_t kEpochDifference = 11644473600;
    uint64_t ticks =
        static_cast<uint64_t>(time.tv_sec + kEpochDifference) * 10000000u + static_cast<uint64_t>(time.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Paths arrive in the ANSI code page; the system takes them in UTF-8.
std::string SystemName(LPCSTR name)
{
    return layer::AnsiToUtf8(name);
}

} // namespace

// Security attributes and the attribute flags mean nothing here and are
// ignored; a template, when given, must be a valid handle, and makes a new
// file private. Links are
// followed, unless FILE_FLAG_OPEN_REPARSE_POINT asks for none anywhere in
// the name; a directory is refused, any other kind of file opened. An
// existing file is emptied only once the share modes let the handle stay.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE templateFile)
{
    (void)security;
    const Call call(FileOp::Create);
    if (call.outcome != Outcome::Normal || fileName == nullptr) {
        Failed(ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    int flags;
    switch (access) {
    case GENERIC_READ:
        flags = O_RDONLY;
        break;
    case GENERIC_WRITE:
        flags = O_WRONLY;
        break;
    case GENERIC_READ | GENERIC_WRITE:
        flags = O_RDWR;
        break;
    default:
        Failed(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    FileRecord *model = nullptr;
    if (templateFile != nullptr && templateFile != INVALID_HANDLE_VALUE) {
        model = FindFile(templateFile);
        if (model == nullptr) {
            Failed(ERROR_INVALID_HANDLE);
            return INVALID_HANDLE_VALUE;
        }
    }

    const std::string name = SystemName(fileName);
    bool created = false, truncate = false;
    const bool noLinks = (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
    int fd =
        OpenForCreation(name.c_str(), flags, creation, model != nullptr ? 0600 : 0666, noLinks, &created, &truncate);
    if (fd < 0) {
        Failed(noLinks && StoppedOnLink(name.c_str(), errno) ? ERROR_STOPPED_ON_SYMLINK : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    FileRecord *record = nullptr;
    int lockFd = -1;
    bool ok = fstat(fd, &st) == 0 || Failed();
    ok = ok && (!S_ISDIR(st.st_mode) || Failed(ERROR_ACCESS_DENIED));
    ok = ok && (Share(fd, st, access, shareMode, &lockFd) || Failed());
    ok = ok && (!truncate || Truncate(fd, flags) || Failed());
    ok = ok && (!created || model == nullptr || MakePrivate(fd) || Failed());
    ok = ok && ((record = static_cast<FileRecord *>(malloc(sizeof(FileRecord)))) != nullptr ||
                Failed(ERROR_NOT_ENOUGH_MEMORY));
    if (!ok) {
        if (lockFd >= 0)
            close(lockFd);
        close(fd);
        if (created)
            unlink(name.c_str());
        return INVALID_HANDLE_VALUE;
    }
    record->fd = fd;
    record->lockFd = lockFd;
    record->next = openFiles;
    openFiles = record;
    return record;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    const Call call(FileOp::Size);
    if (call.outcome != Outcome::Normal) {
        Failed(ERROR_GEN_FAILURE);
        return INVALID_FILE_SIZE;
    }
    FileRecord *record = FindFile(file);
    struct stat st;
    if (record == nullptr) {
        Failed(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    if (fstat(record->fd, &st) != 0) {
        Failed();
        return INVALID_FILE_SIZE;
    }
    // A size whose low part is all ones is told from a failure by the last error.
    lastError = ERROR_SUCCESS;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (fileSizeHigh != nullptr)
        *fileSizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

// Reads until the count is done, the end of the file or an error.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const Call call(FileOp::Read);
    const Outcome outcome = call.outcome;
    FileRecord *record = FindFile(file);
    if (record == nullptr || overlapped != nullptr || (buffer == nullptr && bytesToRead > 0))
        return FALSE;
    if (outcome == Outcome::Fail)
        return FALSE;
    DWORD wanted = outcome == Outcome::Short ? bytesToRead / 2 : bytesToRead;
    char *bytes = static_cast<char *>(buffer);
    DWORD done = 0;
    BOOL result = Transfer(wanted, &done, [&](DWORD at, size_t n) { return read(record->fd, bytes + at, n); });
    if (bytesRead != nullptr)
        *bytesRead = done;
    return result;
}

// Writes until the count is done or an error; the bytes written before an
// error are counted. Past the file size limit it fails as a full disk does.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    const Call call(FileOp::Write);
    const Outcome outcome = call.outcome;
    FileRecord *record = FindFile(file);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    if (overlapped != nullptr || (buffer == nullptr && bytesToWrite > 0))
        return Failed(ERROR_INVALID_PARAMETER);
    DWORD wanted = outcome == Outcome::Normal ? bytesToWrite : bytesToWrite / 2;
    const char *bytes = static_cast<const char *>(buffer);
    DWORD done = 0;
    auto step = [&](DWORD at, size_t n) { return WithoutSizeSignal([&] { return write(record->fd, bytes + at, n); }); };
    if (KillMidway()) {
        Transfer(wanted / 2, &done, step);
        raise(SIGKILL);
    }
    BOOL result = Transfer(wanted, &done, step);
    if (!result)
        Failed();
    if (outcome == Outcome::Fail)
        result = Failed(ERROR_DISK_FULL);
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    return result;
}

BOOL FlushFileBuffers(HANDLE file)
{
    const Call call(FileOp::Flush);
    if (call.outcome != Outcome::Normal)
        return FALSE;
    FileRecord *record = FindFile(file);
    if (record == nullptr)
        return FALSE;
    int result;
    do {
        result = fsync(record->fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The descriptor is released even when close() reports an error.
BOOL CloseHandle(HANDLE object)
{
    const Call call(FileOp::Close);
    const Outcome outcome = call.outcome;
    FileRecord *record = FindFile(object);
    if (record == nullptr)
        return FALSE;
    Forget(record);
    if (record->lockFd >= 0)
        close(record->lockFd);
    int result = close(record->fd);
    free(record);
    return result == 0 && outcome == Outcome::Normal;
}

// rename(); without MOVEFILE_REPLACE_EXISTING an existing target, a link
// too, makes it fail, in one step with the rename where the file system can.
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

DWORD GetFileType(HANDLE file)
{
    FileRecord *record = FindFile(file);
    struct stat st;
    if (record == nullptr) {
        Failed(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    if (fstat(record->fd, &st) != 0) {
        Failed();
        return FILE_TYPE_UNKNOWN;
    }
    lastError = ERROR_SUCCESS;
    if (S_ISREG(st.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    const Call call(FileOp::Info);
    if (call.outcome != Outcome::Normal)
        return Failed(ERROR_GEN_FAILURE);
    FileRecord *record = FindFile(file);
    struct stat st;
    if (record == nullptr || information == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    if (fstat(record->fd, &st) != 0)
        return Failed();
    uint64_t size = static_cast<uint64_t>(st.st_size);
    uint64_t index = static_cast<uint64_t>(st.st_ino);
    information->dwFileAttributes = Attributes(st);
    information->ftCreationTime = FileTime(st.st_ctim);
    information->ftLastAccessTime = FileTime(st.st_atim);
    information->ftLastWriteTime = FileTime(st.st_mtim);
    information->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(size);
    information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
    information->nFileIndexLow = static_cast<DWORD>(index);
    return TRUE;
}

// The kernel's own record of the descriptor's file, with every link resolved.
DWORD GetFinalPathNameByHandleA(HANDLE file, LPSTR buffer, DWORD bufferSize, DWORD flags)
{
    FileRecord *record = FindFile(file);
    if (record == nullptr) {
        Failed(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) || (buffer == nullptr && bufferSize > 0)) {
        Failed(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", record->fd);
    std::string target(PATH_MAX, '\0');
    ssize_t length = readlink(link, target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) >= target.size() || target[0] != '/') {
        Failed(length < 0 ? ErrorFromErrno(errno) : ERROR_GEN_FAILURE);
        return 0;
    }
    target.resize(static_cast<size_t>(length));
    const std::string ansi = layer::Utf8ToAnsi(target);
    if (layer::AnsiToUtf8(ansi) != target) {
        Failed(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (ansi.size() >= bufferSize)
        return static_cast<DWORD>(ansi.size() + 1);
    memcpy(buffer, ansi.c_str(), ansi.size() + 1);
    return static_cast<DWORD>(ansi.size());
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method)
{
    const Call call(FileOp::Seek);
    if (call.outcome != Outcome::Normal) {
        Failed(ERROR_GEN_FAILURE);
        return INVALID_SET_FILE_POINTER;
    }
    FileRecord *record = FindFile(file);
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (record == nullptr || method > FILE_END) {
        Failed(record == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the distance is a signed 32-bit number.
    int64_t move = distance;
    if (distanceHigh != nullptr)
        move = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                    static_cast<uint32_t>(distance));
    off_t at = lseek(record->fd, static_cast<off_t>(move), whence);
    if (at < 0 || (distanceHigh == nullptr && at > 0xFFFFFFFE)) {
        Failed(at < 0 ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr)
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
    lastError = ERROR_SUCCESS;
    return static_cast<DWORD>(at);
}

// The file ends where its pointer stands.
BOOL SetEndOfFile(HANDLE file)
{
    const Call call(FileOp::SetEnd);
    if (call.outcome != Outcome::Normal)
        return Failed(ERROR_GEN_FAILURE);
    FileRecord *record = FindFile(file);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    off_t at = lseek(record->fd, 0, SEEK_CUR);
    int result;
    do {
        result = at < 0 ? -1 : WithoutSizeSignal([&] { return ftruncate(record->fd, at); });
    } while (result != 0 && errno == EINTR);
    return result == 0 || Failed();
}

namespace {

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

// The replacement first takes the replaced file's owner, group, extended
// attributes and mode; when it cannot, or when either name is a link, both
// files stay under their names, as they do when the rename is refused
// (ERROR_UNABLE_TO_REMOVE_REPLACED). After the rename only the directory's
// sync can fail, and then the replacement has taken the place all the same.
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

namespace {

// Windows' wildcards only: `*` for any run of characters, `?` for one; every
// other character stands for itself, case for case.
bool Matches(const char *pattern, const char *name)
{
    const char *star = nullptr, *resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

FindRecord *FindSearch(HANDLE handle)
{
    for (FindRecord *record = openFinds; record != nullptr; record = record->next) {
        if (static_cast<void *>(record) == handle)
            return record;
    }
    return nullptr;
}

void ForgetSearch(FindRecord *record)
{
    for (FindRecord **link = &openFinds; *link != nullptr; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return;
        }
    }
}

// A link is described as itself; a regular file has its size, anything else none.
void Describe(const struct stat &st, const std::string &ansiName, LPWIN32_FIND_DATAA findData)
{
    memset(findData, 0, sizeof *findData);
    findData->dwFileAttributes = S_ISLNK(st.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT : Attributes(st);
    findData->ftCreationTime = FileTime(st.st_ctim);
    findData->ftLastAccessTime = FileTime(st.st_atim);
    findData->ftLastWriteTime = FileTime(st.st_mtim);
    uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    findData->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    findData->nFileSizeLow = static_cast<DWORD>(size);
    memcpy(findData->cFileName, ansiName.c_str(), ansiName.size() + 1);
}

// Reads the folder on to the next name that matches, skipping `.`, `..` and
// names gone since they were listed. Fails with ERROR_NO_MORE_FILES at the end.
bool NextMatch(FindRecord *record, LPWIN32_FIND_DATAA findData)
{
    for (;;) {
        errno = 0;
        struct dirent *entry = readdir(record->folder);
        if (entry == nullptr)
            return errno == 0 ? Failed(ERROR_NO_MORE_FILES) : Failed();
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string ansi = layer::Utf8ToAnsi(entry->d_name);
        struct stat st;
        if (ansi.size() >= MAX_PATH || !Matches(record->pattern, ansi.c_str()) ||
            fstatat(dirfd(record->folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Describe(st, ansi, findData);
        return true;
    }
}

} // namespace

// The pattern's folder is opened and read as the search goes on.
HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData)
{
    const Call call(FileOp::FindFirst);
    if (call.outcome != Outcome::Normal || fileName == nullptr || findData == nullptr) {
        Failed(fileName == nullptr || findData == nullptr ? ERROR_INVALID_PARAMETER : ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    const char *slash = strrchr(fileName, '/');
    const char *pattern = slash == nullptr ? fileName : slash + 1;
    std::string folder = slash == nullptr ? "." : slash == fileName ? "/" : std::string(fileName, slash);
    if (strlen(pattern) >= MAX_PATH) {
        Failed(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    FindRecord *record = static_cast<FindRecord *>(malloc(sizeof(FindRecord)));
    if (record == nullptr) {
        Failed(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    record->folder = opendir(SystemName(folder.c_str()).c_str());
    if (record->folder == nullptr) {
        Failed(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        free(record);
        return INVALID_HANDLE_VALUE;
    }
    memcpy(record->pattern, pattern, strlen(pattern) + 1);
    if (!NextMatch(record, findData)) {
        if (lastError == ERROR_NO_MORE_FILES)
            lastError = ERROR_FILE_NOT_FOUND;
        closedir(record->folder);
        free(record);
        return INVALID_HANDLE_VALUE;
    }
    record->next = openFinds;
    openFinds = record;
    return record;
}

BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findData)
{
    const Call call(FileOp::FindNext);
    if (call.outcome != Outcome::Normal)
        return Failed(ERROR_GEN_FAILURE);
    FindRecord *record = FindSearch(findFile);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    if (findData == nullptr)
        return Failed(ERROR_INVALID_PARAMETER);
    return NextMatch(record, findData);
}

BOOL FindClose(HANDLE findFile)
{
    FindRecord *record = FindSearch(findFile);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    ForgetSearch(record);
    closedir(record->folder);
    free(record);
    return TRUE;
}

// Security attributes are ignored; the folder gets 0777 less the umask.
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

// Sleeps the whole time, over interruptions by signals.
void Sleep(DWORD milliseconds)
{
    struct timespec left = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

namespace {

// The user's state folder, where Windows has the local application data:
// $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state.
bool StateFolder(std::string *folder)
{
    const char *state = getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        *folder = state;
        return true;
    }
    const char *home = getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return false;
    *folder = std::string(home) + "/.local/state";
    return true;
}

} // namespace

// Names and values are UTF-8 in the environment, ANSI here.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    if (name == nullptr || (buffer == nullptr && size > 0)) {
        Failed(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char *found = getenv(SystemName(name).c_str());
    std::string value;
    if (found != nullptr) {
        value = found;
    } else if (strcmp(name, "LOCALAPPDATA") != 0 || !StateFolder(&value)) {
        Failed(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::string ansi = layer::Utf8ToAnsi(value);
    if (ansi.size() >= size)
        return static_cast<DWORD>(ansi.size() + 1);
    memcpy(buffer, ansi.c_str(), ansi.size() + 1);
    lastError = ERROR_SUCCESS;
    return static_cast<DWORD>(ansi.size());
}

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD error)
{
    lastError = error;
}

#if LAYER_FILE_FAULTS

namespace layer {

void FailFileOp(FileOp op, int nth, bool shortTransfer)
{
    faults[static_cast<int>(op)] = Fault{nth > 0 ? nth : 0, shortTransfer};
}

void ClearFileFaults()
{
    for (int i = 0; i < kFileOps; ++i) {
        faults[i] = Fault{0, false};
        calls[i] = 0;
    }
    allCalls = 0;
    killCountdown = 0;
    killAtEnd = false;
}

void KillAtFileCall(int nth, KillPoint point)
{
    killCountdown = nth > 0 ? nth : 0;
    killPoint = point;
}

int FileCallsSoFar()
{
    return allCalls;
}

int FileOpCalls(FileOp op)
{
    return calls[static_cast<int>(op)];
}

int OpenFileHandles()
{
    int count = 0;
    for (FileRecord *record = openFiles; record != nullptr; record = record->next)
        ++count;
    for (FindRecord *record = openFinds; record != nullptr; record = record->next)
        ++count;
    return count;
}

} // namespace layer

#endif
