// The bytes of the ENG file that the table makes: the offset table, then
// every text with its zero, packed one after another.
#pragma once

#include <cstddef>

enum class EngImage {
    Built,
    TooLarge, // an offset would not fit in 16 bits, or the file in 4 GiB
    NoMemory,
};

// On Built, *image is a malloc'ed block of *size bytes that the caller frees
// (never null, even for an empty table); otherwise it is null. The table is
// not changed.
EngImage BuildEngImage(unsigned char **image, size_t *size);
