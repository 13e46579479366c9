// One line's text of the text form decoded: its escapes and UTF-8 into the
// bytes of a Windows-1252 entry.
#include "text_decode.h"

#include <string>
#include <utility>

#include "codepage.h"
#include "codepage_1252.h"
#include "text_escapes.h"

namespace {

using textform::kEscapes;
using textform::kHex;
using textform::LetterOf;

// The byte an escape's letter stands for, or -1 when the letter is none.
int ByteOf(char letter)
{
    for (const textform::Escape &escape : kEscapes)
        if (escape.letter == letter)
            return static_cast<unsigned char>(escape.byte);
    return -1;
}

// The escapes as a list for a message: "\t, \n, \r, \\ and \xNN".
std::string EscapeList()
{
    std::string list;
    for (const textform::Escape &escape : kEscapes)
        list += std::string{'\\', escape.letter} + ", ";
    list.resize(list.size() - 2);
    return list + " and \\xNN";
}

// How a control character is to be written instead.
std::string EscapeOf(long cp)
{
    if (char letter = LetterOf(cp))
        return std::string{'\\', letter};
    return std::string{'\\', 'x', kHex[(cp >> 4) & 15], kHex[cp & 15]};
}

// Decodes the escape that begins with the backslash at text[at] into *byte,
// with its length in *length; false after a failure has been recorded.
bool DecodeEscape(std::string_view text, size_t at, size_t line, size_t column, char *byte, size_t *length,
                  ParseError *error)
{
    char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (next == 'x') {
        int high = at + 2 < text.size() ? layer::HexDigitValue(text[at + 2]) : -1;
        int low = at + 3 < text.size() ? layer::HexDigitValue(text[at + 3]) : -1;
        if (high < 0 || low < 0)
            return ParseFault(error, line, column, "\\x must be followed by two hexadecimal digits");
        if (high == 0 && low == 0)
            return ParseFault(error, line, column, "\\x00: an entry cannot hold a zero byte");
        *byte = static_cast<char>(high * 16 + low);
        *length = 4;
        return true;
    }
    int value = next != '\0' ? ByteOf(next) : -1;
    if (value < 0)
        return ParseFault(error, line, column, "unknown escape; the escapes are " + EscapeList());
    *byte = static_cast<char>(value);
    *length = 2;
    return true;
}

// The byte of the two bytes of UTF-8 at text[at] when they are a Latin-1
// letter or sign, or an unassigned byte's C1 control, each its own byte;
// -1 when they are not.
int Latin1ByteAt(std::string_view text, size_t at)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    if ((lead != 0xC2 && lead != 0xC3) || at + 1 >= text.size())
        return -1;
    unsigned char next = static_cast<unsigned char>(text[at + 1]);
    if ((next & 0xC0) != 0x80)
        return -1;
    unsigned cp = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
    if (cp >= 0xA0 || layer::IsUnassignedAnsi(static_cast<unsigned char>(cp)))
        return static_cast<int>(cp);
    return -1;
}

// Refuses what DecodeUtf8 gave when no entry can hold it as written: no
// character, a zero, or a control character, which has an escape instead.
bool CheckCharacter(long cp, size_t line, size_t column, ParseError *error)
{
    if (cp < 0)
        return ParseFault(error, line, column, "not UTF-8");
    if (cp == 0)
        return ParseFault(error, line, column, "an entry cannot hold a zero byte");
    if (cp < 0x20 || cp == 0x7F)
        return ParseFault(error, line, column,
                          "control character " + cp1252::CodePointName(cp) + " must be written as " + EscapeOf(cp));
    return true;
}

// The byte of the nearest Windows-1252 character to a look-alike outside it,
// which is appended to *folded at the text's character `position`; -1 when
// cp is no look-alike.
int FoldedByte(char32_t cp, size_t position, std::vector<cp1252::Folded> *folded)
{
    int byte = -1;
    for (const cp1252::LookAlike &lookAlike : cp1252::LookAlikes())
        if (lookAlike.from == cp) {
            byte = layer::AnsiOfCodePoint(lookAlike.to);
            folded->push_back({position, lookAlike});
        }
    return byte;
}

} // namespace

bool ParseFault(ParseError *error, size_t line, size_t column, std::string message)
{
    error->line = line;
    error->column = column;
    error->message = std::move(message);
    return false;
}

bool DecodeText(std::string_view text, size_t line, size_t column, std::string &bytes, ParseError *error,
                std::vector<cp1252::Folded> *folded)
{
    const size_t firstColumn = column;
    bytes.resize(text.size());
    char *w = bytes.data();
    size_t at = 0;
    while (at < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            *w++ = static_cast<char>(c);
            ++at;
            ++column;
            continue;
        }
        if (c == '\\') {
            size_t length = 0;
            if (!DecodeEscape(text, at, line, column, w++, &length, error))
                return false;
            at += length;
            column += length;
            continue;
        }
        if (int latin1 = Latin1ByteAt(text, at); latin1 >= 0) {
            *w++ = static_cast<char>(latin1);
            at += 2;
            ++column;
            continue;
        }
        long cp = layer::DecodeUtf8(text, &at);
        if (!CheckCharacter(cp, line, column, error))
            return false;
        int byte = layer::AnsiOfCodePoint(static_cast<char32_t>(cp));
        if (byte < 0 && folded != nullptr)
            byte = FoldedByte(static_cast<char32_t>(cp), column - firstColumn + 1, folded);
        if (byte < 0)
            return ParseFault(error, line, column,
                              "character " + cp1252::CodePointName(cp) + " is not in Windows-1252");
        *w++ = static_cast<char>(byte);
        ++column;
    }
    bytes.resize(static_cast<size_t>(w - bytes.data()));
    return true;
}
