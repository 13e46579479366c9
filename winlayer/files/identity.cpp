// FileStampOf: a handle's device and inode, with the birth time, or the
// generation where the file system keeps no birth time.
#include "identity_layer.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "file_paths.h"
#include "files_common.h"
#include "retry.h"

using namespace layer::files;

namespace {

// The generation through a descriptor the ioctl accepts: a folder's handle is
// O_PATH, which takes none (EBADF), so it is then opened again for reading.
bool GenerationOf(int fd, uint32_t *generation)
{
    int value = 0;
    bool got = ioctl(fd, FS_IOC_GETVERSION, &value) == 0;
    if (!got && errno == EBADF) {
        int reading = layer::ReopenFile(fd, O_RDONLY);
        if (reading < 0)
            return false;
        got = ioctl(reading, FS_IOC_GETVERSION, &value) == 0;
        close(reading);
    }
    *generation = static_cast<uint32_t>(value);
    return got;
}

} // namespace

bool layer::FileStampOf(HANDLE handle, FileStamp *stamp)
{
    const Call call(FileOp::Info);
    if (call.outcome != Outcome::Normal)
        return Failed(ERROR_GEN_FAILURE);
    const FileRecord *record = FindFile(handle);
    if (record == nullptr || stamp == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    struct statx st;
    if (RetryInterrupted([&] { return statx(record->fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st); }) != 0)
        return Failed();
    *stamp = FileStamp{};
    stamp->device = makedev(st.stx_dev_major, st.stx_dev_minor);
    stamp->inode = st.stx_ino;
    stamp->hasBirth = (st.stx_mask & STATX_BTIME) != 0;
    if (stamp->hasBirth) {
        stamp->birthSeconds = st.stx_btime.tv_sec;
        stamp->birthNanoseconds = st.stx_btime.tv_nsec;
    }
    // A birth time to the nanosecond already tells a new file from the old:
    // the generation is asked for only where there is none.
    stamp->hasGeneration = !stamp->hasBirth && GenerationOf(record->fd, &stamp->generation);
    return true;
}
