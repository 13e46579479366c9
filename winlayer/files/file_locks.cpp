// Each handle holds shared locks on the bytes that stand for what it has
// (read and write access) and for what it denies (the access it does not
// share). A new handle takes its locks first and then looks for a lock of
// another handle that conflicts with it, so of two conflicting opens at
// the same moment at least one sees the other (both may fail, never both
// succeed). Looking uses F_OFD_GETLK, which needs no write access; holding a
// shared lock needs read access, so a handle that only writes holds its locks
// on a second descriptor of the file opened for reading.
#include "file_locks.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

#include "file_paths.h"

namespace {

const off_t kHasRead = INT64_MAX - 4;
const off_t kHasWrite = INT64_MAX - 3;
const off_t kDeniesRead = INT64_MAX - 2;
const off_t kDeniesWrite = INT64_MAX - 1;

struct flock Byte(short type, off_t at)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return lock;
}

// Errors of a file system that keeps no such locks.
bool Unsupported(int error)
{
    return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP;
}

// 1 when a handle on another open file description holds the byte, 0 when
// none does, -1 on error.
int HeldElsewhere(int fd, off_t at)
{
    struct flock lock = Byte(F_WRLCK, at);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return -1;
    return lock.l_type != F_UNLCK ? 1 : 0;
}

} // namespace

namespace layer {

int TakeShareLocks(int fd, DWORD access, DWORD share, int *lockFd)
{
    *lockFd = -1;
    const bool reads = (access & GENERIC_READ) != 0, writes = (access & GENERIC_WRITE) != 0;
    const bool sharesRead = (share & FILE_SHARE_READ) != 0, sharesWrite = (share & FILE_SHARE_WRITE) != 0;
    // Without a descriptor that can read, the handle still checks but holds nothing.
    int holder = reads ? fd : ReopenFile(fd, O_RDONLY);
    if (!reads)
        *lockFd = holder;
    const struct {
        bool when;
        off_t held, looked;
    } steps[] = {
        {reads, kHasRead, kDeniesRead},
        {writes, kHasWrite, kDeniesWrite},
        {!sharesRead, kDeniesRead, kHasRead},
        {!sharesWrite, kDeniesWrite, kHasWrite},
    };
    for (const auto &step : steps) {
        struct flock lock = Byte(F_RDLCK, step.held);
        if (step.when && holder >= 0 && fcntl(holder, F_OFD_SETLK, &lock) != 0)
            return Unsupported(errno) ? 0 : -1;
    }
    for (const auto &step : steps) {
        int held = step.when ? HeldElsewhere(holder >= 0 ? holder : fd, step.looked) : 0;
        if (held < 0)
            return Unsupported(errno) ? 0 : -1;
        if (held > 0) {
            errno = EBUSY;
            return -1;
        }
    }
    return 0;
}

} // namespace layer
