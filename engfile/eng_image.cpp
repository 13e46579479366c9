// The table packed into an ENG image for a save: its size, and the image
// itself, refused when an offset would not fit 16 bits or one write.
#include "eng_image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eng_layout.h"
#include "entry_table.h"

namespace {

const uint64_t kMaxImage = 0xFFFFFFFF; // one WriteFile call

size_t TextLength(size_t k)
{
    return strlen(EntryTable::At(k));
}

// The size of the file the table makes, or false when some offset would not
// fit in 16 bits or the file would not fit one write. Found before any
// memory is taken; a walk stops at the first entry out of reach.
bool ImageSize(uint64_t *size)
{
    bool fits = true;
    *size = WalkPacked(EntryTable::Count(), TextLength, [&fits](size_t, uint64_t begin) {
        fits = begin <= kMaxOffset;
        return fits;
    });
    return fits && *size <= kMaxImage;
}

} // namespace

uint64_t PackedTableSize()
{
    return WalkPacked(EntryTable::Count(), TextLength, [](size_t, uint64_t) { return true; });
}

SaveResult BuildImageForSave(unsigned char **image, size_t *size)
{
    switch (BuildEngImage(image, size)) {
    case EngImage::TooLarge:
        return SaveResult::TooLarge;
    case EngImage::NoMemory:
        return SaveResult::NoMemory;
    case EngImage::Built:
        break;
    }
    return SaveResult::Saved;
}

EngImage BuildEngImage(unsigned char **image, size_t *size)
{
    *image = nullptr;
    *size = 0;
    uint64_t bytes = 0;
    if (!ImageSize(&bytes))
        return EngImage::TooLarge;
    unsigned char *block = static_cast<unsigned char *>(malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1));
    if (block == nullptr)
        return EngImage::NoMemory;
    size_t n = EntryTable::Count();
    size_t offset = 2 * n;
    for (size_t k = 0; k < n; ++k) {
        block[2 * k] = static_cast<unsigned char>(offset & 0xFF);
        block[2 * k + 1] = static_cast<unsigned char>(offset >> 8);
        // Most texts are short: a plain copy up to the zero beats a length
        // count and a copy call per entry.
        const char *text = EntryTable::At(k);
        unsigned char *to = block + offset;
        do {
            *to = static_cast<unsigned char>(*text++);
        } while (*to++ != 0);
        offset = static_cast<size_t>(to - block);
    }
    *image = block;
    *size = static_cast<size_t>(bytes);
    return EngImage::Built;
}
