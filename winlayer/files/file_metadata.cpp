#include "file_metadata.h"

#include <cerrno>
#include <cstring>
#include <string>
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

} // namespace

namespace layer {

int CopyMetadata(int from, int to)
{
    struct stat want, have;
    if (fstat(from, &want) != 0 || fstat(to, &have) != 0)
        return -1;
    if ((want.st_uid != have.st_uid || want.st_gid != have.st_gid) && fchown(to, want.st_uid, want.st_gid) != 0)
        return -1;
    if (!CopyAttributes(from, to))
        return -1;
    return fchmod(to, want.st_mode & 07777);
}

} // namespace layer
