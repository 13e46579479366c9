// Whole files, read as the ENG reader reads them: only a regular file, in one
// read of its whole size.
#pragma once

#include <cstddef>

enum class ImageRead { Read, Missing, NotRegular, Failed };

// Reads the regular file at an ANSI path into a malloc'ed block of *size
// bytes that the caller frees (null for a file of no bytes). A file of 4 GiB
// or more is refused rather than read in part. On anything but Read, *image
// is null and nothing is left open.
ImageRead ReadFileImage(const char *path, unsigned char **image, size_t *size);
