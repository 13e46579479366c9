// Windows-1252, the ANSI code page of ENG texts, as Unicode code points:
// one to one for the bytes 01-FF. The five bytes the code page leaves
// unassigned (81, 8D, 8F, 90, 9D) stand for the C1 controls of the same
// value, as in the layer and in Windows' own conversions, so that every byte
// has exactly one character and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cp1252 {

// The code point of a byte 01-FF (byte 00 gives 0).
char32_t CodePoint(unsigned char byte);

// The byte of a code point, or -1 when the code page has none; U+0000 has none.
int Byte(char32_t cp);

// True for the five bytes without a character of their own.
bool IsUnassigned(unsigned char byte);

void AppendUtf8(std::string &out, char32_t cp);

// Reads one UTF-8 sequence at text[*at] and moves *at past it. Gives the code
// point, or -1 for a sequence that is malformed, cut short, overlong, a
// surrogate or beyond U+10FFFF (then *at moves past its lead byte only).
long DecodeUtf8(std::string_view text, size_t *at);

// "U+0041": the usual name of a code point, at least four hex digits.
std::string CodePointName(long cp);

// An entry's text as UTF-8, every byte its character.
std::string ToUtf8(std::string_view ansi);

// UTF-8 back to an entry's bytes. On false, *badChar is the 1-based position,
// in characters, of the first one that is malformed UTF-8 or has no byte
// (U+0000 included), and *badCp its code point (-1 when malformed).
bool FromUtf8(std::string_view utf8, std::string *ansi, size_t *badChar, long *badCp);

} // namespace cp1252
