// Calls of the system that a signal can interrupt.
#pragma once

#include <cerrno>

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

} // namespace layer
