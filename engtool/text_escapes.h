// The escapes of the text form, which its writing (text_dump.cpp) and its
// reading (text_parse.cpp) share: the bytes written as a backslash and a
// letter, and the digits of \xNN, the form of every other control byte.
#pragma once

namespace textform {

inline constexpr char kHex[] = "0123456789ABCDEF";

struct Escape {
    char byte;
    char letter;
};
inline constexpr Escape kEscapes[] = {{'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}, {'\\', '\\'}};

// The escape's letter for a byte, or 0 when it has none.
inline char LetterOf(long byte)
{
    for (const Escape &escape : kEscapes)
        if (escape.byte == byte)
            return escape.letter;
    return 0;
}

} // namespace textform
