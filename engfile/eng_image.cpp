#include "eng_image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "entry_table.h"

namespace {

const uint64_t kMaxOffset = 0xFFFF;
const uint64_t kMaxImage = 0xFFFFFFFF; // one WriteFile call

// The size of the file the table makes, or false when some offset would not
// fit in 16 bits or the file would not fit one write. Found before any
// memory is taken.
bool ImageSize(uint64_t *size)
{
    size_t n = EntryTable::Count();
    if (n > kMaxOffset / 2)
        return false;
    uint64_t offset = 2 * static_cast<uint64_t>(n);
    for (size_t k = 0; k < n; ++k) {
        if (offset > kMaxOffset)
            return false;
        offset += static_cast<uint64_t>(strlen(EntryTable::At(k))) + 1;
    }
    *size = offset;
    return offset <= kMaxImage;
}

} // namespace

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
