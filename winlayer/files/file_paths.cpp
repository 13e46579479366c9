// Opens that pass through no symbolic link (openat2, or a walk one folder at a
// time where the kernel lacks it), and a second open of an open file.
#include "file_paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "retry.h"

namespace {

// Opens the folder part of the way inside at, refusing a link: O_PATH with
// O_NOFOLLOW would open the link itself, which O_DIRECTORY turns into ENOTDIR,
// so that case is told apart by looking at the name.
int OpenFolder(int at, const std::string &part)
{
    int fd = layer::RetryInterrupted(
        [&] { return openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    struct stat st;
    if (fd < 0 && errno == ENOTDIR && fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        errno = ELOOP;
    return fd;
}

} // namespace

namespace layer {

int OpenWithoutLinks(const char *name, int flags, mode_t mode, int at)
{
    struct open_how how {};
    how.flags = static_cast<unsigned>(flags);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = RetryInterrupted([&] { return syscall(SYS_openat2, at, name, &how, sizeof how); });
    if (fd < 0 && errno == ENOSYS)
        return WalkWithoutLinks(name, flags, mode, at);
    return static_cast<int>(fd);
}

int WalkWithoutLinks(const char *name, int flags, mode_t mode, int start)
{
    // `at` is closed as the walk moves on, unless it is the caller's start.
    int at = start;
    if (name[0] == '/' && (at = OpenFolder(AT_FDCWD, "/")) < 0)
        return -1;
    const char *part = name;
    for (;;) {
        while (*part == '/')
            ++part;
        const char *end = strchr(part, '/');
        // The last part, with any `/` it ends in.
        if (end == nullptr || end[strspn(end, "/")] == '\0') {
            const char *last = *part != '\0' ? part : ".";
            int fd = RetryInterrupted([&] { return openat(at, last, flags | O_NOFOLLOW, mode); });
            CloseKeepingErrno(at, start);
            return fd;
        }
        int next = OpenFolder(at, std::string(part, end));
        CloseKeepingErrno(at, start);
        if (next < 0)
            return -1;
        at = next;
        part = end;
    }
}

int ReopenFile(int fd, int flags)
{
    char name[64];
    snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    return RetryInterrupted([&] { return open(name, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); });
}

} // namespace layer
