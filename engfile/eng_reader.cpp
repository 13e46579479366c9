// Reading an ENG file into the EntryTable: LoadEngFile reads only the bytes
// the entries reach, and ReadEngImage copies the texts within a budget.
#include "eng_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eng_layout.h"
#include "entry_table.h"
#include "file_image.h"
#include "loaded_file.h"
#include "windows_api.h"

namespace {

// Every offset is below 65536, so the first read takes the header, the whole
// offset table and the first byte of every text; a smaller file is read whole
// in that one read.
const size_t kFirstRead = 65536;
// Past it, a text is read in steps that double up to this size.
const size_t kMaxStep = 64u * 1024 * 1024;

// The size of the open file, past 4 GiB too; false when it cannot be had.
bool FileSize(HANDLE file, uint64_t *size)
{
    DWORD high = 0;
    SetLastError(ERROR_SUCCESS);
    DWORD low = GetFileSize(file, &high);
    // With a high part, a low part of all ones is also a size; only the error
    // tells.
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
        return false;
    *size = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

// The bytes of the file from its start, as far as the reader needs them: a
// malloc'ed block of `have` bytes, room for `room`.
struct Prefix {
    unsigned char *bytes = nullptr;
    size_t have = 0, room = 0;
};

// Reads on, in doubling steps, until a zero byte at or after `from` has been
// read or the whole file of `size` bytes has. False on a failed read or
// allocation (the block stays the caller's to free).
bool ReadToZero(HANDLE file, uint64_t size, size_t from, Prefix &prefix)
{
    size_t look = from;
    size_t step = kFirstRead;
    while (memchr(prefix.bytes + look, 0, prefix.have - look) == nullptr && prefix.have < size) {
        look = prefix.have;
        uint64_t left = size - prefix.have;
        size_t count = left < step ? static_cast<size_t>(left) : step;
        if (count > SIZE_MAX - prefix.have)
            return false;
        if (prefix.have + count > prefix.room) {
            void *grown = realloc(prefix.bytes, prefix.have + count);
            if (grown == nullptr)
                return false;
            prefix.bytes = static_cast<unsigned char *>(grown);
            prefix.room = prefix.have + count;
        }
        if (!ReadExactly(file, prefix.bytes + prefix.have, count))
            return false;
        prefix.have += count;
        if (step < kMaxStep)
            step *= 2;
    }
    return true;
}

// Reads the bytes the entries reach: the first block, then on until the text
// at the furthest offset has ended (every other text begins at or before it,
// so it ends at or before that zero) or the file has.
bool ReadPrefix(HANDLE file, uint64_t size, Prefix &prefix)
{
    size_t first = size < kFirstRead ? static_cast<size_t>(size) : kFirstRead;
    prefix.bytes = static_cast<unsigned char *>(malloc(first));
    if (prefix.bytes == nullptr || !ReadExactly(file, prefix.bytes, first))
        return false;
    prefix.have = prefix.room = first;
    if (prefix.have == size || prefix.have < 2)
        return true;
    size_t n = EngU16(prefix.bytes) >> 1;
    size_t furthest = 0;
    for (size_t k = 0; k < n; ++k) {
        size_t offset = EngU16(prefix.bytes + 2 * k);
        furthest = offset > furthest ? offset : furthest;
    }
    return n == 0 || ReadToZero(file, size, furthest, prefix);
}

// Reads the open file's entries into the table.
bool LoadFrom(HANDLE file)
{
    uint64_t size = 0;
    if (!FileSize(file, &size))
        return false;
    if (size == 0)
        return true;
    Prefix prefix;
    bool ok = ReadPrefix(file, size, prefix);
    if (ok)
        ok = ReadEngImage(prefix.bytes, prefix.have, size);
    free(prefix.bytes);
    return ok;
}

// Whether the texts the offsets begin, each copied with its zero, stay
// within budget (false too when memory runs out). The offsets are taken in the order of the bytes, so each
// zero is searched for once however many entries share a text: the bytes
// are looked at once, not once per entry. A layout the reader refuses counts
// as within: the walk that copies says why.
bool CopiesWithin(const unsigned char *image, size_t have, size_t budget)
{
    if (have < 2)
        return true;
    size_t n = EngU16(image) >> 1;
    if (2 * n > have)
        return true;
    // Without memory for the list the load fails, as it does without memory
    // for a copy.
    uint16_t *offsets = static_cast<uint16_t *>(malloc(n * sizeof(uint16_t) + 1));
    if (offsets == nullptr)
        return false;
    for (size_t k = 0; k < n; ++k)
        offsets[k] = static_cast<uint16_t>(EngU16(image + 2 * k));
    if (!std::is_sorted(offsets, offsets + n))
        std::sort(offsets, offsets + n);
    size_t zero = 0;
    bool found = false, within = true;
    uint64_t total = 0;
    for (size_t k = 0; k < n && within; ++k) {
        size_t offset = offsets[k];
        if (offset >= have)
            break;
        if (!found || offset > zero) {
            const void *at = memchr(image + offset, 0, have - offset);
            if (at == nullptr)
                break;
            zero = static_cast<size_t>(static_cast<const unsigned char *>(at) - image);
            found = true;
        }
        total += zero - offset + 1;
        within = total <= budget;
    }
    free(offsets);
    return within;
}

} // namespace

// One entry per offset of the image, which holds every text whole or reaches
// the file's end, so that the walk refuses over it just what it would over
// the whole file. Rejected, as malformed: a file of one byte, an offset table
// longer than the file, an offset at or past the end, and a text without its
// zero byte before the end. Offsets into the offset table, equal, descending
// or above 32767 are used as they stand.
bool ReadEngImage(const unsigned char *image, size_t have, uint64_t fileSize)
{
    size_t budget = fileSize < kMinCopyBudget ? kMinCopyBudget
                    : fileSize < SIZE_MAX     ? static_cast<size_t>(fileSize)
                                              : SIZE_MAX;
    // Texts that are not shared take no more than the image holds. Once the
    // copies pass that, entries share texts, and all of them are counted
    // before any more is copied: a file whose many entries repeat one long
    // text is refused at once, not after copying up to the budget.
    const size_t limit = budget;
    size_t copied = 0;
    bool counted = false;
    EngWalk walk = WalkEngImage(image, have, [&](size_t, size_t begin, size_t zero) {
        size_t bytes = zero - begin + 1;
        if (bytes > budget)
            return false;
        budget -= bytes;
        copied += bytes;
        if (copied > have && !counted) {
            counted = true;
            if (!CopiesWithin(image, have, limit))
                return false;
        }
        char *text = EntryTable::CopyText(reinterpret_cast<const char *>(image + begin), zero - begin);
        return text != nullptr && EntryTable::Append(text);
    });
    return walk.layout == EngLayout::Read;
}

bool LoadEngFile(const char *path)
{
    EntryTable::Clear();
    ForgetLoadedFile();
    HANDLE file;
    if (OpenForReading(path, &file) != ImageRead::Read)
        return false;
    bool ok = LoadFrom(file) && RememberLoadedFile(path, file);
    CloseHandle(file);
    if (!ok)
        EntryTable::Clear();
    return ok;
}
