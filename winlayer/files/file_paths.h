// Opening by path where the plain open() will not do: a path that must not
// pass through any symbolic link, and a second descriptor of an open file.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

namespace layer {

// open(name, flags, mode), except that a link anywhere in the name, the last
// part or a folder on the way, makes it fail with ELOOP; O_CREAT|O_EXCL on a
// name that is a link fails with EEXIST, as open() does. Uses openat2 with
// RESOLVE_NO_SYMLINKS, or WalkWithoutLinks where the kernel lacks it. A
// relative name starts from the folder open as `at`.
int OpenWithoutLinks(const char *name, int flags, mode_t mode, int at = AT_FDCWD);

// The same, one part of the name at a time, each folder opened with O_NOFOLLOW.
int WalkWithoutLinks(const char *name, int flags, mode_t mode, int at = AT_FDCWD);

// A second, independent open of the file open as fd, with the access of
// flags, through /proc/self/fd; never blocking, closed on exec. -1 with errno
// when it cannot be opened.
int ReopenFile(int fd, int flags);

} // namespace layer
