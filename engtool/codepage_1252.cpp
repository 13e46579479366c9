// Windows-1252 as engtool needs it beyond the layer: code point names, the
// conversion from UTF-8 with where it fails, and the fold of look-alikes.
#include "codepage_1252.h"

#include "codepage.h"

namespace cp1252 {

std::string CodePointName(long cp)
{
    static const char hex[] = "0123456789ABCDEF";
    // Examples: 0x41 gives "U+0041", 0x1F600 gives "U+1F600", and 0x10FFFF gives "U+10FFFF".
    int digits = cp > 0xFFFFF ? 6 : cp > 0xFFFF ? 5 : 4;
    std::string name = "U+";
    for (int k = digits - 1; k >= 0; --k)
        name.push_back(hex[(cp >> (4 * k)) & 15]);
    return name;
}

bool FromUtf8(std::string_view utf8, std::string *ansi)
{
    // Cleared first. On false, *ansi keeps the bytes of the characters before the one that stopped
    // it.
    ansi->clear();
    size_t at = 0;
    while (at < utf8.size()) {
        long cp = layer::DecodeUtf8(utf8, &at);
        // A negative code point marks malformed UTF-8, which has no byte either.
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
        // Counted before decoding, so positions start at 1, and a malformed sequence counts as one
        // character. "a", U+2009, "b" gives {2, 0x2009}.
        ++chars;
        long cp = layer::DecodeUtf8(utf8, &at);
        if (cp < 0 || layer::AnsiOfCodePoint(char32_t(cp)) < 0)
            missing.push_back({chars, cp});
    }
    return missing;
}

const std::vector<LookAlike> &LookAlikes()
{
    // Built once, on the first call. Each "to" is a character that Windows-1252 has: ASCII,
    // U+00A0, or the dashes and quotation marks at U+2013, U+2014, U+2018, U+2019 and U+201C. No
    // two entries share a "from", so at most one entry matches.
    static const std::vector<LookAlike> table = {
        {0x2007, 0x00A0, "figure space"},
        {0x202F, 0x00A0, "narrow no-break space"},
        {0x2002, ' ', "en space"},
        {0x2003, ' ', "em space"},
        {0x2009, ' ', "thin space"},
        {0x200A, ' ', "hair space"},
        {0x2010, '-', "hyphen"},
        {0x2011, '-', "non-breaking hyphen"},
        {0x2012, 0x2013, "figure dash"},
        {0x2015, 0x2014, "horizontal bar"},
        {0x2212, '-', "minus sign"},
        {0x02BC, 0x2019, "modifier letter apostrophe"},
        {0x2032, '\'', "prime"},
        {0x2033, '"', "double prime"},
        {0x201B, 0x2018, "single high-reversed-9 quotation mark"},
        {0x201F, 0x201C, "double high-reversed-9 quotation mark"},
        {0x2024, '.', "one dot leader"},
        {0x2044, '/', "fraction slash"},
        {0x2215, '/', "division slash"},
    };
    return table;
}

std::string Fold(std::string_view utf8, std::vector<Folded> *folded)
{
    const std::vector<LookAlike> &table = LookAlikes();
    std::string out;
    size_t at = 0, chars = 0;
    while (at < utf8.size()) {
        size_t start = at;
        ++chars;
        long cp = layer::DecodeUtf8(utf8, &at);
        // A linear scan of the table for each character. A negative cp (malformed UTF-8) matches
        // nothing.
        const LookAlike *found = nullptr;
        for (const LookAlike &lookAlike : table)
            if (cp >= 0 && lookAlike.from == static_cast<char32_t>(cp))
                found = &lookAlike;
        if (found == nullptr) {
            // A character left as it is, malformed bytes included, is copied as its original bytes
            // from start to at.
            out.append(utf8.substr(start, at - start));
            continue;
        }
        layer::AppendUtf8(out, found->to);
        // *folded must not be null; it is appended to, not cleared. Example: "a", U+202F, "b"
        // becomes "a", U+00A0, "b", with {2, narrow no-break space} added.
        folded->push_back({chars, *found});
    }
    return out;
}

std::string FoldedList(const std::vector<Folded> &folded)
{
    std::string list;
    for (const Folded &f : folded) {
        // Entries are joined with ", ", and nothing comes before the first.
        list += list.empty() ? "" : ", ";
        list += "character " + std::to_string(f.position) + " " + CodePointName(f.lookAlike.from) + " (" +
                f.lookAlike.name + ") as ";
        // Printable ASCII other than space is shown quoted, so a minus sign reads "as '-'". A
        // space or any other target is shown by its code point, so an en space reads "as U+0020".
        if (f.lookAlike.to > 0x20 && f.lookAlike.to < 0x7F)
            list += "'" + std::string(1, static_cast<char>(f.lookAlike.to)) + "'";
        else
            list += CodePointName(f.lookAlike.to);
    }
    return list;
}

} // namespace cp1252
