// The calls on an open file's handle: reading, writing, its size, pointer
// and end, and what is known of it.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "codepage.h"
#include "files_common.h"
#include "retry.h"
#include "win_functions.h"

using layer::FileOp;
using layer::RetryInterrupted;
using namespace layer::files;

namespace {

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
        ssize_t moved = RetryInterrupted([&] { return step(*done, piece); });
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

// The status of the file open as `file` into *st; false, with the last error
// set (ERROR_INVALID_HANDLE for a value that is no open file), when there is
// none.
bool StatOf(HANDLE file, struct stat *st)
{
    FileRecord *record = FindFile(file);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    return fstat(record->fd, st) == 0 || Failed();
}

// The record of the handle that ReadFile or WriteFile is to move `count`
// bytes of, or null, with the last error set, when the handle or the other
// arguments will not do.
FileRecord *TransferRecord(HANDLE file, const void *buffer, DWORD count, LPOVERLAPPED overlapped)
{
    FileRecord *record = FindFile(file);
    if (record == nullptr) {
        Failed(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (overlapped != nullptr || (buffer == nullptr && count > 0)) {
        Failed(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return record;
}

} // namespace

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    const Call call(FileOp::Size);
    if (call.outcome != Outcome::Normal) {
        Failed(ERROR_GEN_FAILURE);
        return INVALID_FILE_SIZE;
    }
    struct stat st;
    if (!StatOf(file, &st))
        return INVALID_FILE_SIZE;
    // A size whose low part is all ones is told from a failure by the last error.
    SetLastError(ERROR_SUCCESS);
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
    FileRecord *record = TransferRecord(file, buffer, bytesToRead, overlapped);
    if (record == nullptr)
        return FALSE;
    if (outcome == Outcome::Fail)
        return Failed(ERROR_GEN_FAILURE);
    DWORD wanted = outcome == Outcome::Short ? bytesToRead / 2 : bytesToRead;
    char *bytes = static_cast<char *>(buffer);
    DWORD done = 0;
    BOOL result = Transfer(wanted, &done, [&](DWORD at, size_t n) { return read(record->fd, bytes + at, n); });
    if (!result)
        Failed();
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
    const Call call(FileOp::Write);
    const Outcome outcome = call.outcome;
    FileRecord *record = TransferRecord(file, buffer, bytesToWrite, overlapped);
    if (record == nullptr)
        return FALSE;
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
        return Failed(ERROR_GEN_FAILURE);
    FileRecord *record = FindFile(file);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    return RetryInterrupted([&] { return fsync(record->fd); }) == 0 || Failed();
}

DWORD GetFileType(HANDLE file)
{
    struct stat st;
    if (!StatOf(file, &st))
        return FILE_TYPE_UNKNOWN;
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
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
    struct stat st;
    if (information == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    if (!StatOf(file, &st))
        return FALSE;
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
    const std::string ansi = ProgramName(target);
    if (SystemName(ansi.c_str()) != target) {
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
    SetLastError(ERROR_SUCCESS);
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
    if (at < 0)
        return Failed();
    return RetryInterrupted([&] { return WithoutSizeSignal([&] { return ftruncate(record->fd, at); }); }) == 0 ||
           Failed();
}
