// What engtool adds to the layer's Windows-1252 code page (codepage.h): the
// names of code points in messages, and a conversion from UTF-8 that stops at
// the first character without a byte, with a list of where those are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cp1252 {

// "U+0041": the usual name of a code point, at least four hex digits.
std::string CodePointName(long cp);

// UTF-8 back to an entry's bytes; false at the first character that is
// malformed UTF-8 or has no byte (U+0000 included), which MissingChars names.
bool FromUtf8(std::string_view utf8, std::string *ansi);

// A character that has no byte: its 1-based position, in characters, and
// its code point (-1 when the UTF-8 is malformed there).
struct Missing {
    size_t position;
    long cp;
};

// Every character of utf8 that FromUtf8 would stop at.
std::vector<Missing> MissingChars(std::string_view utf8);

} // namespace cp1252
