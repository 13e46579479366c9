// What tells one file from every other that ever had its device and inode
// number: a file removed and a new one made may get the same number, but
// never the same birth time or inode generation.
#pragma once

#include <cstdint>

#include "win_types.h"

namespace layer {

struct FileStamp {
    uint64_t device, inode;
    bool hasBirth; // the file system keeps a birth time (statx's STATX_BTIME)
    int64_t birthSeconds;
    uint32_t birthNanoseconds;
    bool hasGeneration; // it numbers each inode it hands out anew (FS_IOC_GETVERSION); asked
                        // for only where there is no birth time
    uint32_t generation;
};

// The stamp of the file or folder open as `handle`; false, with the last
// error set, when it has none to give.
bool FileStampOf(HANDLE handle, FileStamp *stamp);

} // namespace layer
