// Calls of the system that a signal can interrupt, and a close that leaves
// errno as the failure before it left it.
#pragma once

#include <cerrno>
#include <unistd.h>

namespace layer {

// Runs call() again for as long as it fails with EINTR, and gives its last
// result; a failure is a negative result, as of open(), read() or fsync().
template <typename Call> auto RetryInterrupted(Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

// Closes fd, unless it is `keep`, with errno as it was.
inline void CloseKeepingErrno(int fd, int keep)
{
    if (fd == keep)
        return;
    int error = errno;
    close(fd);
    errno = error;
}

} // namespace layer
