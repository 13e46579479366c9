#include "codepage_1252.h"

#include "codepage.h"

namespace cp1252 {

std::string CodePointName(long cp)
{
    static const char hex[] = "0123456789ABCDEF";
    int digits = cp > 0xFFFFF ? 6 : cp > 0xFFFF ? 5 : 4;
    std::string name = "U+";
    for (int k = digits - 1; k >= 0; --k)
        name.push_back(hex[(cp >> (4 * k)) & 15]);
    return name;
}

bool FromUtf8(std::string_view utf8, std::string *ansi)
{
    ansi->clear();
    size_t at = 0;
    while (at < utf8.size()) {
        long cp = layer::DecodeUtf8(utf8, &at);
        int byte = cp < 0 ? -1 : layer::AnsiOfCodePoint(char32_t(cp));
        if (byte < 0)
            return false;
        ansi->push_back(char(byte));
    }
    return true;
}

std::vector<Missing> MissingChars(std::string_view utf8)
{
    std::vector<Missing> missing;
    size_t at = 0, chars = 0;
    while (at < utf8.size()) {
        ++chars;
        long cp = layer::DecodeUtf8(utf8, &at);
        if (cp < 0 || layer::AnsiOfCodePoint(char32_t(cp)) < 0)
            missing.push_back({chars, cp});
    }
    return missing;
}

} // namespace cp1252
