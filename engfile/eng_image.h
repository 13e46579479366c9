// The bytes of the ENG file that the table makes: the offset table, then
// every text with its zero, packed one after another.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eng_file.h"

enum class EngImage {
    Built,
    TooLarge, // an offset would not fit in 16 bits, or the file in 4 GiB
    NoMemory,
};

// On Built, *image is a malloc'ed block of *size bytes that the caller frees
// (never null, even for an empty table); otherwise it is null. The table is
// not changed.
EngImage BuildEngImage(unsigned char **image, size_t *size);

// The same as a save tells it: Saved when *image holds the bytes, else
// TooLarge or NoMemory.
SaveResult BuildImageForSave(unsigned char **image, size_t *size);

// The bytes the packed form of the table takes (offset table, every text with
// its zero), whether or not it fits an ENG file.
uint64_t PackedTableSize();
