// What the file functions share: the last error and its codes, and the
// conversions of attributes, times and names.
#include "files_common.h"
#include "system_names.h"

#include <cerrno>
#include <cstdint>

#include "codepage.h"
#include "win_functions.h"

namespace {

DWORD gLastError = ERROR_SUCCESS;

} // namespace

namespace layer::files {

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
    gLastError = ErrorFromErrno(errno);
    return false;
}

// Records a Windows error code and answers false.
bool Failed(DWORD error)
{
    gLastError = error;
    return false;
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

namespace {
bool gSystemBytes = false; // names pass as the system's bytes (system_names.h)
} // namespace

std::string SystemName(LPCSTR name)
{
    return gSystemBytes ? std::string(name) : AnsiToUtf8(name);
}

std::string ProgramName(const std::string &system)
{
    return gSystemBytes ? system : Utf8ToAnsi(system);
}

} // namespace layer::files

void layer::UseSystemBytesForNames()
{
    files::gSystemBytes = true;
}

DWORD GetLastError()
{
    return gLastError;
}

void SetLastError(DWORD error)
{
    gLastError = error;
}
