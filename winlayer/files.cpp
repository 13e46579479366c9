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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codepage.h"
#include "file_faults.h"

using layer::FileOp;

namespace {

struct FileRecord {
    int fd;
    FileRecord *next;
};

FileRecord *openFiles = nullptr;

// The largest piece handed to one read() or write().
const size_t kMaxChunk = INT_MAX;

// Moves `wanted` bytes with repeated calls of step(offset, count) (a read() or
// write() at that offset of the buffer), over partial transfers and
// interruptions. Stops early when a call moves nothing (the end of a file) or
// fails; the bytes moved are counted in `done` either way. False on failure.
template <typename Step>
bool Transfer(DWORD wanted, DWORD *done, Step step)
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

const int kFileOps = static_cast<int>(FileOp::Delete) + 1;

struct Fault {
    int countdown; // 0: none pending
    bool shortTransfer;
};

Fault faults[kFileOps];
int calls[kFileOps];

Outcome NextCall(FileOp op)
{
    int i = static_cast<int>(op);
    ++calls[i];
    Fault &fault = faults[i];
    if (fault.countdown > 0 && --fault.countdown == 0)
        return fault.shortTransfer ? Outcome::Short : Outcome::Fail;
    return Outcome::Normal;
}

#else

Outcome NextCall(FileOp)
{
    return Outcome::Normal;
}

#endif

int OpenRetrying(const char *name, int flags, mode_t mode)
{
    int fd;
    do {
        fd = open(name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens name as creation asks; created tells whether the file is new.
int OpenForCreation(const char *name, int flags, DWORD creation, bool *created)
{
    *created = false;
    switch (creation) {
    case OPEN_EXISTING:
        return OpenRetrying(name, flags, 0);
    case CREATE_NEW: {
        int fd = OpenRetrying(name, flags | O_CREAT | O_EXCL, 0666);
        *created = fd >= 0;
        return fd;
    }
    case CREATE_ALWAYS: {
        // Tried as a new file first, so that a template applies only to a new one.
        int fd = OpenRetrying(name, flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            *created = true;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        return OpenRetrying(name, flags | O_TRUNC, 0);
    }
    default:
        return -1;
    }
}

// Gives the new file the template's permission bits, our form of "the
// template supplies the attributes".
bool CopyPermissions(int fd, const FileRecord *model)
{
    struct stat st;
    if (fstat(model->fd, &st) != 0)
        return false;
    return fchmod(fd, st.st_mode & 07777) == 0;
}

// Opens the directory that holds path, to sync it after a rename into it.
int OpenDirectoryOf(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (slash == nullptr)
        return OpenRetrying(".", O_RDONLY | O_DIRECTORY, 0);
    size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    char *directory = static_cast<char *>(malloc(length + 1));
    if (directory == nullptr)
        return -1;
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

// Paths arrive in the ANSI code page; the system takes them in UTF-8.
std::string SystemName(LPCSTR name)
{
    return layer::AnsiToUtf8(name);
}

} // namespace

// Share modes, security attributes and the attribute flags mean nothing here
// and are ignored; a template, when given, must be a valid handle.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flagsAndAttributes, HANDLE templateFile)
{
    (void)shareMode;
    (void)security;
    (void)flagsAndAttributes;
    if (NextCall(FileOp::Create) != Outcome::Normal || fileName == nullptr)
        return INVALID_HANDLE_VALUE;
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
        return INVALID_HANDLE_VALUE;
    }
    FileRecord *model = nullptr;
    if (templateFile != nullptr && templateFile != INVALID_HANDLE_VALUE) {
        model = FindFile(templateFile);
        if (model == nullptr)
            return INVALID_HANDLE_VALUE;
    }

    const std::string name = SystemName(fileName);
    bool created = false;
    int fd = OpenForCreation(name.c_str(), flags, creation, &created);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    struct stat st;
    FileRecord *record = nullptr;
    bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ok = ok && (!created || model == nullptr || CopyPermissions(fd, model));
    ok = ok && (record = static_cast<FileRecord *>(malloc(sizeof(FileRecord)))) != nullptr;
    if (!ok) {
        close(fd);
        if (created)
            unlink(name.c_str());
        return INVALID_HANDLE_VALUE;
    }
    record->fd = fd;
    record->next = openFiles;
    openFiles = record;
    return record;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    if (NextCall(FileOp::Size) != Outcome::Normal)
        return INVALID_FILE_SIZE;
    FileRecord *record = FindFile(file);
    struct stat st;
    if (record == nullptr || fstat(record->fd, &st) != 0)
        return INVALID_FILE_SIZE;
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
    Outcome outcome = NextCall(FileOp::Read);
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
// error are counted.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    Outcome outcome = NextCall(FileOp::Write);
    FileRecord *record = FindFile(file);
    if (record == nullptr || overlapped != nullptr || (buffer == nullptr && bytesToWrite > 0))
        return FALSE;
    DWORD wanted = outcome == Outcome::Normal ? bytesToWrite : bytesToWrite / 2;
    const char *bytes = static_cast<const char *>(buffer);
    DWORD done = 0;
    BOOL result = Transfer(wanted, &done, [&](DWORD at, size_t n) { return write(record->fd, bytes + at, n); });
    if (outcome == Outcome::Fail)
        result = FALSE;
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    return result;
}

BOOL FlushFileBuffers(HANDLE file)
{
    if (NextCall(FileOp::Flush) != Outcome::Normal)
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
    Outcome outcome = NextCall(FileOp::Close);
    FileRecord *record = FindFile(object);
    if (record == nullptr)
        return FALSE;
    Forget(record);
    int result = close(record->fd);
    free(record);
    return result == 0 && outcome == Outcome::Normal;
}

// rename(); without MOVEFILE_REPLACE_EXISTING an existing target makes it
// fail (checked just before, not in one step with the rename). With
// MOVEFILE_WRITE_THROUGH the directory is opened before the rename, so that
// only its sync can fail after the file has moved.
BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags)
{
    if (NextCall(FileOp::Move) != Outcome::Normal || existingName == nullptr || newName == nullptr)
        return FALSE;
    const std::string from = SystemName(existingName), to = SystemName(newName);
    struct stat st;
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && lstat(to.c_str(), &st) == 0)
        return FALSE;
    int directory = -1;
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        directory = OpenDirectoryOf(to.c_str());
        if (directory < 0)
            return FALSE;
    }
    bool ok = rename(from.c_str(), to.c_str()) == 0;
    if (directory >= 0) {
        ok = ok && SyncDirectory(directory);
        close(directory);
    }
    return ok;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    if (NextCall(FileOp::Delete) != Outcome::Normal || fileName == nullptr)
        return FALSE;
    return unlink(SystemName(fileName).c_str()) == 0;
}

// A file without the owner's write bit counts as read-only.
DWORD GetFileAttributesA(LPCSTR fileName)
{
    struct stat st;
    if (fileName == nullptr || stat(SystemName(fileName).c_str(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    if ((st.st_mode & S_IWUSR) == 0)
        return FILE_ATTRIBUTE_READONLY;
    return FILE_ATTRIBUTE_NORMAL;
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
    return count;
}

} // namespace layer

#endif
