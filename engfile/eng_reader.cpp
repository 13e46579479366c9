#include "eng_file.h"

#include <cstdlib>
#include <cstring>

#include "entry_table.h"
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
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Only a regular file is read: a FIFO or a device could block or never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return false;
    }
    // A file of 4 GiB or more is refused rather than read in part.
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(file, &sizeHigh);
    if (size == INVALID_FILE_SIZE || sizeHigh != 0) {
        CloseHandle(file);
        return false;
    }
    if (size == 0) {
        CloseHandle(file);
        return true;
    }
    unsigned char *image = static_cast<unsigned char *>(malloc(size));
    if (image == nullptr) {
        CloseHandle(file);
        return false;
    }
    DWORD got = 0;
    BOOL read = ReadFile(file, image, size, &got, nullptr);
    CloseHandle(file);
    bool ok = read && got == size && SplitImage(image, size);
    free(image);
    if (!ok)
        EntryTable::Clear();
    return ok;
}
