#include "eng_file.h"

#include <cstdlib>
#include <cstring>

#include "entry_table.h"
#include "file_image.h"
#include "windows_api.h"

namespace {

size_t ReadU16(const unsigned char *p)
{
    return static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8);
}

// Appends one entry per offset of the whole-file image. Rejected, as malformed:
// a file of one byte, an offset table longer than the file, an offset at or
// past the end, and a text without its zero byte before the end. Offsets into
// the offset table, equal, descending or above 32767 are used as they stand.
// On false the caller clears the table.
bool SplitImage(const unsigned char *image, size_t size)
{
    if (size < 2)
        return false;
    size_t n = ReadU16(image) >> 1;
    if (2 * n > size)
        return false;
    size_t budget = size > kMinCopyBudget ? size : kMinCopyBudget;
    for (size_t k = 0; k < n; ++k) {
        size_t offset = ReadU16(image + 2 * k);
        if (offset >= size)
            return false;
        const void *zero = memchr(image + offset, 0, size - offset);
        if (zero == nullptr)
            return false;
        size_t bytes = static_cast<size_t>(static_cast<const unsigned char *>(zero) - (image + offset)) + 1;
        if (bytes > budget)
            return false;
        budget -= bytes;
        char *text = static_cast<char *>(malloc(bytes));
        if (text == nullptr)
            return false;
        memcpy(text, image + offset, bytes);
        if (!EntryTable::Append(text))
            return false;
    }
    return true;
}

} // namespace

bool LoadEngFile(const char *path)
{
    EntryTable::Clear();
    unsigned char *image = nullptr;
    size_t size = 0;
    if (ReadFileImage(path, &image, &size) != ImageRead::Read)
        return false;
    bool ok = size == 0 || SplitImage(image, size);
    free(image);
    if (!ok)
        EntryTable::Clear();
    return ok;
}
