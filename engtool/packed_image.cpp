/*
 * Packs the EntryTable into an ENG file's bytes in two passes: the first sums the sizes against
 * the limits, the second writes each entry's two-byte little-endian offset and then its text with
 * the zero.
 */
#include "packed_image.h"

#include <cstdint>
#include <cstring>

#include "entry_table.h"

namespace {

const uint64_t kMaxOffset = 0xFFFF;
const uint64_t kMaxImage = 0xFFFFFFFF;

} // namespace

bool PackedImage(std::string *image)
{
    image->clear();
    size_t n = EntryTable::Count();
    if (n > kMaxOffset / 2)
        return false;
    // The limits first, so that a refused table costs no copy.
    uint64_t size = 2 * static_cast<uint64_t>(n);
    for (size_t k = 0; k < n; ++k) {
        if (size > kMaxOffset)
            return false;
        size += static_cast<uint64_t>(strlen(EntryTable::At(k))) + 1;
    }
    if (size > kMaxImage)
        return false;
    image->reserve(static_cast<size_t>(size));
    image->resize(2 * n);
    // Texts start right after the two-byte offsets: entries "ab" and "" give 04 00 07 00 'a' 'b'
    // 00 00, eight bytes.
    size_t offset = 2 * n;
    for (size_t k = 0; k < n; ++k) {
        (*image)[2 * k] = static_cast<char>(offset & 0xFF);
        (*image)[2 * k + 1] = static_cast<char>(offset >> 8);
        const char *text = EntryTable::At(k);
        size_t bytes = strlen(text) + 1;
        image->append(text, bytes);
        offset += bytes;
    }
    return true;
}
