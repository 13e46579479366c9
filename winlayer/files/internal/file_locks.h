// Share modes between handles, in this process and others, kept as open file
// description locks on bytes far beyond any real content of the file.
#pragma once

#include "win_types.h"

namespace layer {

// Takes the locks that stand for a new handle of a regular file (fd, opened
// with the handle's access) and checks them against every other handle's:
// the new access must be shared by every other handle, and every other
// handle's access by the new share mode. On a conflict -1 with errno EBUSY;
// 0 when the handle may stay. *lockFd is -1, or a descriptor that holds the
// locks for fd and is to be closed with it. A file system without such locks
// has no sharing checks.
int TakeShareLocks(int fd, DWORD access, DWORD share, int *lockFd);

} // namespace layer
