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

// A look-alike outside Windows-1252 that translation tools put in, and the
// nearest character inside it (both code points), with the look-alike's name.
struct LookAlike {
    char32_t from, to;
    const char *name;
};

// The look-alikes that --fold replaces: spaces, hyphens, dashes, minus,
// apostrophes, quotation marks and a few signs.
const std::vector<LookAlike> &LookAlikes();

// A character that Fold replaced: its 1-based position, in characters.
struct Folded {
    size_t position;
    LookAlike lookAlike;
};

// utf8 with every look-alike replaced by its nearest character; each one
// replaced is appended to *folded. Malformed UTF-8 is kept as it is.
std::string Fold(std::string_view utf8, std::vector<Folded> *folded);

// "character 5 U+202F (narrow no-break space) as U+00A0": what was folded.
std::string FoldedList(const std::vector<Folded> &folded);

} // namespace cp1252
