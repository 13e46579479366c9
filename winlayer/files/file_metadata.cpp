// CopyMetadata: the extended attributes and the kept inode flags of one open
// file given to another, as a replace must leave them.
#include "file_metadata.h"

#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// Calls read(buffer, size) (a list or get of extended attributes) with a
// buffer grown until the answer fits. False with errno on failure; a file
// system without extended attributes has none.
template <typename Read> bool ReadGrowing(std::string *out, Read read)
{
    for (;;) {
        ssize_t size = read(nullptr, 0);
        if (size < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
            out->clear();
            return true;
        }
        if (size < 0)
            return false;
        out->resize(static_cast<size_t>(size));
        ssize_t got = read(out->data(), out->size());
        if (got >= 0) {
            out->resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// The names of the file's extended attributes that this process can see.
bool Names(int fd, std::vector<std::string> *names)
{
    std::string list;
    if (!ReadGrowing(&list, [fd](char *buffer, size_t size) { return flistxattr(fd, buffer, size); }))
        return false;
    names->clear();
    for (size_t at = 0; at < list.size(); at += strlen(list.c_str() + at) + 1)
        names->push_back(list.c_str() + at);
    return true;
}

// The value of the attribute, or false with errno (ENODATA when it has none).
bool Value(int fd, const std::string &name, std::string *value)
{
    return ReadGrowing(value, [&](char *buffer, size_t size) { return fgetxattr(fd, name.c_str(), buffer, size); });
}

bool Has(const std::vector<std::string> &names, const std::string &name)
{
    for (const std::string &one : names) {
        if (one == name)
            return true;
    }
    return false;
}

// Removes from `to` what `from` lacks, then gives it each value of `from`
// that it does not already have.
bool CopyAttributes(int from, int to)
{
    std::vector<std::string> wanted, present;
    if (!Names(from, &wanted) || !Names(to, &present))
        return false;
    for (const std::string &name : present) {
        if (!Has(wanted, name) && fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
            return false;
    }
    for (const std::string &name : wanted) {
        std::string value, current;
        if (!Value(from, name, &value)) {
            if (errno == ENODATA)
                continue; // gone since it was listed
            return false;
        }
        if (Has(present, name) && Value(to, name, &current) && current == value)
            continue;
        if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// The inode flags a file's owner (or, for some, root) can set and that say
// how the file is to be kept: no-dump, no-atime, compression, synchronous
// writes and the like. Immutable and append-only are not among them: a file
// with either could not have been written.
const int kKeptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                       FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_NOCOMP_FL;

// A file system that keeps no such flags has none.
bool Flags(int fd, int *flags)
{
    *flags = 0;
    return ioctl(fd, FS_IOC_GETFLAGS, flags) == 0 || errno == ENOTTY || errno == ENOTSUP || errno == EOPNOTSUPP ||
           errno == EINVAL;
}

// Gives `to` the kept flags of `from`; EPERM when one does not take.
bool CopyFlags(int from, int to)
{
    int want = 0, have = 0;
    if (!Flags(from, &want) || !Flags(to, &have))
        return false;
    want &= kKeptFlags;
    if ((have & kKeptFlags) == want)
        return true;
    int next = (have & ~kKeptFlags) | want;
    if (ioctl(to, FS_IOC_SETFLAGS, &next) != 0 && errno != ENOTTY && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    if (!Flags(to, &have))
        return false;
    if ((have & kKeptFlags) == want)
        return true;
    errno = EPERM;
    return false;
}

} // namespace

namespace layer {

int CopyMetadata(int from, int to)
{
    struct stat want, have;
    if (fstat(from, &want) != 0 || fstat(to, &have) != 0)
        return -1;
    if ((want.st_uid != have.st_uid || want.st_gid != have.st_gid) && fchown(to, want.st_uid, want.st_gid) != 0)
        return -1;
    if (!CopyAttributes(from, to) || !CopyFlags(from, to))
        return -1;
    return fchmod(to, want.st_mode & 07777);
}

} // namespace layer
