// Windows-1252 both ways: each byte's code point and UTF-8 form, the byte of a
// code point where there is one, and the UTF-8 decoding the way back takes.
#include "codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace layer {
namespace {

// Code points of bytes 80-9F. The five bytes Windows-1252 leaves unassigned
// keep their own value as C1 code points.
constexpr char32_t HighControlRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t CodePointOfByte(unsigned byte)
{
    return byte >= 0x80 && byte <= 0x9F ? HighControlRow[byte - 0x80] : char32_t(byte);
}

// Writes the UTF-8 form of cp to out and gives its length.
constexpr int EncodeUtf8(char32_t cp, char *out)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// The UTF-8 form of every byte, ready to append.
struct Utf8Form {
    unsigned char length = 0;
    char bytes[4] = {};
};

constexpr std::array<Utf8Form, 256> MakeUtf8Forms()
{
    std::array<Utf8Form, 256> forms{};
    for (unsigned byte = 0; byte < 256; ++byte)
        forms[byte].length = (unsigned char)EncodeUtf8(CodePointOfByte(byte), forms[byte].bytes);
    return forms;
}

constexpr std::array<Utf8Form, 256> Utf8Forms = MakeUtf8Forms();

// The bytes whose code point lies outside 00-FF, sorted by code point, for
// the way back.
struct WideByte {
    char32_t cp;
    unsigned char byte;
};

constexpr int kWideByteCount = 27;

constexpr std::array<WideByte, kWideByteCount> MakeWideBytes()
{
    std::array<WideByte, kWideByteCount> wide{};
    int n = 0;
    for (unsigned byte = 0x80; byte <= 0x9F; ++byte)
        if (CodePointOfByte(byte) > 0xFF)
            wide[n++] = {CodePointOfByte(byte), (unsigned char)byte};
    std::sort(wide.begin(), wide.end(), [](WideByte a, WideByte b) { return a.cp < b.cp; });
    return wide;
}

constexpr std::array<WideByte, kWideByteCount> WideBytes = MakeWideBytes();

// The byte of each code point 00-FF, or -1 where that code point belongs to
// no byte (the C1 code points that Windows-1252 assigns elsewhere).
constexpr std::array<int16_t, 256> MakeNarrowBytes()
{
    std::array<int16_t, 256> narrow{};
    for (auto &b : narrow)
        b = -1;
    for (unsigned byte = 0; byte < 256; ++byte)
        if (CodePointOfByte(byte) <= 0xFF)
            narrow[CodePointOfByte(byte)] = int16_t(byte);
    return narrow;
}

constexpr std::array<int16_t, 256> NarrowBytes = MakeNarrowBytes();

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

std::string AnsiToUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    for (unsigned char c : ansi) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            const Utf8Form &form = Utf8Forms[c];
            out.append(form.bytes, form.length);
        }
    }
    return out;
}

char32_t CodePointOfAnsi(unsigned char byte)
{
    return CodePointOfByte(byte);
}

int AnsiOfCodePoint(char32_t cp)
{
    if (cp == 0)
        return -1;
    if (cp <= 0xFF)
        return NarrowBytes[cp];
    auto it = std::lower_bound(WideBytes.begin(), WideBytes.end(), cp, [](WideByte w, char32_t c) { return w.cp < c; });
    return it != WideBytes.end() && it->cp == cp ? it->byte : -1;
}

bool IsUnassignedAnsi(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F && CodePointOfByte(byte) == byte;
}

void AppendUtf8(std::string &out, char32_t cp)
{
    char bytes[4];
    out.append(bytes, size_t(EncodeUtf8(cp, bytes)));
}

long DecodeUtf8(std::string_view text, size_t *at)
{
    const size_t n = text.size();
    size_t i = *at;
    unsigned char lead = (unsigned char)text[i];
    *at = i + 1;
    if (lead < 0x80)
        return lead;
    size_t length;
    char32_t cp;
    char32_t least;
    if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
        cp = lead & 0x07;
        least = 0x10000;
    } else { // a stray continuation byte, or F8-FF
        return -1;
    }
    size_t j = i + 1;
    while (j < n && j < i + length && IsContinuation((unsigned char)text[j])) {
        cp = (cp << 6) | ((unsigned char)text[j] & 0x3F);
        ++j;
    }
    *at = j;
    if (j != i + length || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return long(cp);
}

std::string Utf8ToAnsi(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = (unsigned char)utf8[i];
        if (lead < 0x80) {
            out.push_back(char(lead));
            ++i;
            continue;
        }
        long cp = DecodeUtf8(utf8, &i);
        int byte = cp < 0 ? -1 : AnsiOfCodePoint(char32_t(cp));
        out.push_back(byte < 0 ? '?' : char(byte));
    }
    return out;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

unsigned char LowerAnsi(unsigned char byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<unsigned char>(byte + 0x20);
    switch (byte) {
    case 0x8A: // S, Z and OE with their marks
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(byte + 0x10);
    case 0x9F: // Y with diaeresis
        return 0xFF;
    default:
        return byte;
    }
}

} // namespace layer
