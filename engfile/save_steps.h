// The ways SaveEngFile puts a finished file image on disk. Each takes the
// image whole and reports what became of the file.
#pragma once

#include "eng_file.h"
#include "windows_api.h"

namespace engsave {

// Opens path for reading and writing, following every link, and keeps it open
// only when it is a regular file. On INVALID_HANDLE_VALUE, GetLastError says
// why: the open's own error, or ERROR_ACCESS_DENIED for a file that is not
// regular (a FIFO, a device), which is left untouched.
HANDLE OpenRegularFile(const char *path);

// Writes the image into a new temporary file beside finalPath (an existing
// regular file, the one `target` has open), with the target as template, and
// puts it in the target's place. Closes `target` in every case. When no
// temporary file can be made here or the replace is refused, it writes in
// place instead, so the file keeps its identity either way.
SaveResult ReplaceOrWriteInPlace(HANDLE target, const char *finalPath, const unsigned char *image, DWORD size);

// Writes the image over the open target from its first byte, keeping the old
// bytes in memory and writing them back if any step fails. Closes `target`.
SaveResult WriteInPlace(HANDLE target, const unsigned char *image, DWORD size);

// Creates path, which does not exist, through a temporary file beside it.
SaveResult CreateNewFile(const char *path, const unsigned char *image, DWORD size);

// Writes name + ".~" + number + ".tmp" into out (MAX_PATH bytes); false
// when it does not fit.
bool TempName(char *out, const char *name, int number);

} // namespace engsave
