// The ANSI code page of the layer, and of engtool's text form: Windows-1252,
// one-to-one for bytes 01-FF. The five bytes that code page leaves unassigned
// (81, 8D, 8F, 90, 9D) map to the C1 code points of the same value, so every
// byte survives a round trip through UTF-8. Plain C++, built on every target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace layer {

std::string AnsiToUtf8(std::string_view ansi);

// Characters the code page cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

// The code point of a byte (byte 00 gives U+0000).
char32_t CodePointOfAnsi(unsigned char byte);

// The byte of a code point, or -1 when the code page has none; U+0000 has none.
int AnsiOfCodePoint(char32_t cp);

// The value of a hexadecimal digit, either case; -1 for any other character.
int HexDigitValue(char c);

// The lower-case byte of a letter of the code page; any other byte as it is.
unsigned char LowerAnsi(unsigned char byte);

// True for the five bytes without a character of their own.
bool IsUnassignedAnsi(unsigned char byte);

void AppendUtf8(std::string &out, char32_t cp);

// Reads one UTF-8 sequence at text[*at], taken as its lead byte announces it:
// the lead and the continuation bytes that follow, up to the announced
// length; *at moves past them. Gives the code point, or -1 for a byte that
// cannot lead, or a sequence that is cut short, overlong, a surrogate or
// beyond U+10FFFF.
long DecodeUtf8(std::string_view text, size_t *at);

} // namespace layer
