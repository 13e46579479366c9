// Names resolved through the folders that handles hold (files_common.h).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "files_common.h"
#include "retry.h"

namespace layer::files {

namespace {

// The length of `folder` as a leading part of name, which must be the folder
// itself or go on into it (a separator follows, or folder ends in one); 0
// when it does not.
size_t LeadingFolder(const std::string &name, const char *folder)
{
    size_t length = strlen(folder);
    if (length == 0 || name.compare(0, length, folder) != 0)
        return 0;
    if (folder[length - 1] == '/' || name.size() == length || name[length] == '/')
        return length;
    return 0;
}

} // namespace

Place PlaceOf(const std::string &systemName)
{
    const FileRecord *best = nullptr;
    size_t bestLength = 0;
    OpenFiles().ForEach([&](const FileRecord *record) {
        size_t length = record->held != nullptr ? LeadingFolder(systemName, record->held) : 0;
        if (length > bestLength) {
            best = record;
            bestLength = length;
        }
    });
    if (best == nullptr)
        return Place{AT_FDCWD, systemName};
    size_t rest = systemName.find_first_not_of('/', bestLength);
    return Place{best->fd, rest == std::string::npos ? "." : systemName.substr(rest)};
}

FileRecord *FindModelOf(const struct stat &st)
{
    FileRecord *found = nullptr;
    OpenFiles().ForEach([&](FileRecord *record) {
        struct stat made;
        if (found == nullptr && record->madeFd >= 0 && fstat(record->madeFd, &made) == 0 && made.st_dev == st.st_dev &&
            made.st_ino == st.st_ino)
            found = record;
    });
    return found;
}

int OpenFolderOf(const Place &place)
{
    size_t slash = place.name.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : place.name.substr(0, slash);
    return RetryInterrupted(
        [&] { return openat(place.at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK); });
}

} // namespace layer::files
