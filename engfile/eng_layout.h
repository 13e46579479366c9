// The ENG format's layout in one place: the offsets' reach, where the packed
// form puts each text, and the one walk over an image's offset table, as the
// reader takes it: the reader loads what it visits and engtool's check
// describes it, so the two agree on which layouts are refused and why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The last byte a 16-bit offset reaches: every entry must begin at or below
// it; only the last text may run on past it.
constexpr size_t kMaxOffset = 0xFFFF;

// The packing walk: the packed form puts the offset table first, two bytes an
// entry, then every text with its zero, in entry order. Calls at(k, begin)
// with where text k of n begins, lengthOf(k) giving its length without the
// zero, and stops at the first call that gives false. Gives where the next
// text would begin: after a whole walk, the packed form's size.
template <typename Length, typename At> uint64_t WalkPacked(size_t n, Length &&lengthOf, At &&at)
{
    uint64_t begin = 2 * static_cast<uint64_t>(n);
    for (size_t k = 0; k < n; ++k) {
        if (!at(k, begin))
            return begin;
        begin += static_cast<uint64_t>(lengthOf(k)) + 1;
    }
    return begin;
}

// A little-endian 16-bit number, as the offsets are stored.
inline size_t EngU16(const unsigned char *p)
{
    return static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8);
}

enum class EngLayout {
    Read,          // every entry was visited
    OneByte,       // a file of one byte has no room for an offset
    TableTooLong,  // the offset table runs past the end of the image
    OffsetPastEnd, // an entry begins at or past the end of the image
    NoZero,        // an entry's text has no zero byte before the end
    Stopped,       // the visitor asked to stop
};

struct EngWalk {
    EngLayout layout = EngLayout::Read;
    size_t entries = 0; // as the first offset gives them, once there are two bytes
    size_t entry = 0;   // the entry at fault, for OffsetPastEnd, NoZero and Stopped
    size_t offset = 0;  // where it begins, for OffsetPastEnd and NoZero
};

// Calls visit(k, begin, zero) for each entry k in order, with the offset of
// its first byte and of the zero byte that ends it, and stops at the first
// entry the reader refuses or the first visit that gives false. An empty
// image holds no entries. Offsets into the offset table, equal, descending
// or above 32767 are visited as they stand.
template <typename Visit> EngWalk WalkEngImage(const unsigned char *image, size_t size, Visit &&visit)
{
    EngWalk walk;
    if (size == 0)
        return walk;
    if (size == 1) {
        walk.layout = EngLayout::OneByte;
        return walk;
    }
    walk.entries = EngU16(image) >> 1;
    if (2 * walk.entries > size) {
        walk.layout = EngLayout::TableTooLong;
        return walk;
    }
    for (size_t k = 0; k < walk.entries; ++k) {
        size_t offset = EngU16(image + 2 * k);
        walk.entry = k;
        walk.offset = offset;
        if (offset >= size) {
            walk.layout = EngLayout::OffsetPastEnd;
            return walk;
        }
        const void *zero = memchr(image + offset, 0, size - offset);
        if (zero == nullptr) {
            walk.layout = EngLayout::NoZero;
            return walk;
        }
        if (!visit(k, offset, static_cast<size_t>(static_cast<const unsigned char *>(zero) - image))) {
            walk.layout = EngLayout::Stopped;
            return walk;
        }
    }
    return walk;
}
