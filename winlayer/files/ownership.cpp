// Who owns a handle's file and whether only its user may change a folder,
// and CreatePrivateDirectoryA, which makes a folder only its user can enter.
#include "ownership_layer.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "files_common.h"

using namespace layer::files;

namespace {

bool Stat(HANDLE handle, struct stat *st)
{
    const FileRecord *record = FindFile(handle);
    return record != nullptr && fstat(record->fd, st) == 0;
}

} // namespace

bool layer::OwnedByUser(HANDLE handle)
{
    struct stat st;
    return Stat(handle, &st) && st.st_uid == geteuid();
}

bool layer::OwnedBySuperuser(HANDLE handle)
{
    struct stat st;
    return Stat(handle, &st) && st.st_uid == 0;
}

bool layer::PrivateToUser(HANDLE handle)
{
    struct stat st;
    return Stat(handle, &st) && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

BOOL layer::CreatePrivateDirectoryA(LPCSTR pathName)
{
    if (pathName == nullptr)
        return Failed(ERROR_INVALID_PARAMETER);
    const Place place = PlaceOf(SystemName(pathName));
    if (mkdirat(place.at, place.name.c_str(), 0700) != 0)
        return Failed(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                      : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                        : ErrorFromErrno(errno));
    // The umask could only have taken bits away.
    return TRUE;
}
