// How CreateFileA opens a place: as its creation mode asks (an existing file,
// a new one, or either), never blocking, and with or without any link on the
// way.
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_paths.h"
#include "files_common.h"
#include "retry.h"

using layer::RetryInterrupted;

namespace {

using layer::files::Place;

// Whether the folder of the place lets files be added but never removed or
// renamed (append-only). A file made there would stay for good, so none is
// made: the call fails as in a folder the user cannot write.
bool FolderOnlyGrows(const Place &place)
{
    int folder = layer::files::OpenFolderOf(place);
    if (folder < 0)
        return false;
    int flags = 0;
    bool grows = ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
    close(folder);
    return grows;
}

// Creates the place's file, which must not exist yet.
int CreateExclusive(const Place &place, int flags, mode_t newMode, bool noLinks)
{
    if (FolderOnlyGrows(place)) {
        struct stat st;
        errno = fstatat(place.at, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : EPERM;
        return -1;
    }
    return layer::files::OpenRetrying(place, flags | O_CREAT | O_EXCL, newMode, noLinks);
}

} // namespace

namespace layer::files {

// Never blocks: a FIFO or device opens at once and GetFileType tells what it
// is, and a terminal does not become the controlling one. With noLinks a link
// anywhere in the name makes it fail with ELOOP.
int OpenRetrying(const Place &place, int flags, mode_t mode, bool noLinks)
{
    // O_PATH takes no other flags (openat2 refuses them).
    flags |= (flags & O_PATH) != 0 ? O_CLOEXEC : O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (noLinks)
        return layer::OpenWithoutLinks(place.name.c_str(), flags, mode, place.at);
    return RetryInterrupted([&] { return openat(place.at, place.name.c_str(), flags, mode); });
}

// Opens the place as creation asks; created tells whether the file is new,
// and truncate whether an existing file is to be emptied, once the handle may
// stay. A new file gets newMode; O_EXCL makes any existing name, a dangling
// link too, an EEXIST.
int OpenForCreation(const Place &place, int flags, DWORD creation, mode_t newMode, bool noLinks, bool *created,
                    bool *truncate)
{
    *created = false;
    *truncate = false;
    switch (creation) {
    case OPEN_EXISTING:
        return OpenRetrying(place, flags, 0, noLinks);
    case CREATE_NEW: {
        int fd = CreateExclusive(place, flags, newMode, noLinks);
        *created = fd >= 0;
        return fd;
    }
    case CREATE_ALWAYS: {
        // Tried as a new file first, so that a template applies only to a new one.
        int fd = CreateExclusive(place, flags, newMode, noLinks);
        if (fd >= 0) {
            *created = true;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        fd = OpenRetrying(place, flags, 0, noLinks);
        *truncate = fd >= 0;
        return fd;
    }
    default:
        errno = EINVAL;
        return -1;
    }
}

// Whether an open that was to follow no link failed because of one: ELOOP,
// or a name that exists because it is a link.
bool StoppedOnLink(const Place &place, int error)
{
    struct stat st;
    return error == ELOOP || (error == EEXIST && fstatat(place.at, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISLNK(st.st_mode));
}

} // namespace layer::files
