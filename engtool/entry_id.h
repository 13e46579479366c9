// How engtool names an entry: its ID, the entry's position with at least four
// digits as the editor's status line shows it, and "entry NNNN" in messages.
#pragma once

#include <cstddef>
#include <string>

// The digits of entry k's ID.
inline size_t IdLength(size_t k)
{
    size_t digits = 1;
    for (; k >= 10; k /= 10)
        ++digits;
    return digits < 4 ? 4 : digits;
}

// Writes the ID of entry k at w; gives the end.
inline char *WriteId(char *w, size_t k)
{
    size_t length = IdLength(k);
    for (size_t i = length; i > 0; --i) {
        w[i - 1] = static_cast<char>('0' + k % 10);
        k /= 10;
    }
    return w + length;
}

// An entry's ID as the editor's status line shows it: at least four digits.
std::string EntryId(size_t k);

// "entry 0012": an entry as messages name it.
std::string EntryName(size_t k);
