#include "codepage_1252.h"

#include <algorithm>
#include <array>

namespace cp1252 {
namespace {

// Code points of the bytes 80-9F; the rest of the bytes are their own code point.
const char32_t kRow80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The bytes 80-9F whose code point lies above FF, sorted by code point.
struct WideByte {
    char32_t cp;
    unsigned char byte;
};

std::array<WideByte, 27> MakeWideBytes()
{
    std::array<WideByte, 27> wide{};
    size_t n = 0;
    for (int k = 0; k < 32; ++k)
        if (kRow80[k] > 0xFF)
            wide[n++] = {kRow80[k], static_cast<unsigned char>(0x80 + k)};
    std::sort(wide.begin(), wide.end(), [](WideByte a, WideByte b) { return a.cp < b.cp; });
    return wide;
}

const std::array<WideByte, 27> kWideBytes = MakeWideBytes();

} // namespace

char32_t CodePoint(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kRow80[byte - 0x80] : char32_t(byte);
}

bool IsUnassigned(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

int Byte(char32_t cp)
{
    if (cp == 0)
        return -1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    if (cp <= 0x9F)
        return IsUnassigned(static_cast<unsigned char>(cp)) ? int(cp) : -1;
    auto it =
        std::lower_bound(kWideBytes.begin(), kWideBytes.end(), cp, [](WideByte w, char32_t c) { return w.cp < c; });
    return it != kWideBytes.end() && it->cp == cp ? it->byte : -1;
}

void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

long DecodeUtf8(std::string_view text, size_t *at)
{
    size_t i = *at;
    unsigned char lead = static_cast<unsigned char>(text[i]);
    *at = i + 1;
    if (lead < 0x80)
        return lead;
    size_t length;
    char32_t cp, least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return -1;
    }
    if (text.size() - i < length)
        return -1;
    for (size_t j = 1; j < length; ++j) {
        unsigned char c = static_cast<unsigned char>(text[i + j]);
        if ((c & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    *at = i + length;
    return long(cp);
}

std::string CodePointName(long cp)
{
    static const char hex[] = "0123456789ABCDEF";
    int digits = cp > 0xFFFFF ? 6 : cp > 0xFFFF ? 5 : 4;
    std::string name = "U+";
    for (int k = digits - 1; k >= 0; --k)
        name.push_back(hex[(cp >> (4 * k)) & 15]);
    return name;
}

std::string ToUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    for (unsigned char c : ansi)
        AppendUtf8(out, CodePoint(c));
    return out;
}

bool FromUtf8(std::string_view utf8, std::string *ansi, size_t *badChar, long *badCp)
{
    ansi->clear();
    size_t at = 0, chars = 0;
    while (at < utf8.size()) {
        ++chars;
        long cp = DecodeUtf8(utf8, &at);
        int byte = cp < 0 ? -1 : Byte(char32_t(cp));
        if (byte < 0) {
            *badChar = chars;
            *badCp = cp;
            return false;
        }
        ansi->push_back(char(byte));
    }
    return true;
}

} // namespace cp1252
