// Whole files, read as the ENG reader reads them: only a regular file, opened
// as the reader opens it, in one read of its whole size.
#pragma once

#include <cstddef>

#include "windows_api.h"

// InUse: another program held the file and did not let go within about five
// seconds.
enum class ImageRead { Read, Missing, NotRegular, InUse, Failed };

// Opens the file at an ANSI path for reading, sharing it with readers only and
// waiting out a save in progress by another of our programs. Only a regular
// file is kept open: a FIFO or a device could block or never end. On anything
// but Read, *file is INVALID_HANDLE_VALUE and nothing is left open.
ImageRead OpenForReading(const char *path, HANDLE *file);

// The size of an open file, which one ReadFile or WriteFile call can move
// whole; false when it cannot be found or is 4 GiB or more.
bool SizeBelow4GiB(HANDLE file, DWORD *size);

// Reads exactly count bytes at the file pointer into `into`; false on an
// error or when fewer bytes come (the file ended or shrank).
bool ReadExactly(HANDLE file, void *into, size_t count);

// Reads the regular file at an ANSI path into a malloc'ed block of *size
// bytes that the caller frees (null for a file of no bytes). A file of 4 GiB
// or more is refused rather than read in part. On anything but Read, *image
// is null and nothing is left open.
ImageRead ReadFileImage(const char *path, unsigned char **image, size_t *size);
