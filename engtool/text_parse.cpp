// Reading the text form back: each line's ID and text, its escapes and UTF-8
// decoded into the bytes of a Windows-1252 entry of the EntryTable.
#include <functional>
#include <string>
#include <utility>

#include "codepage.h"
#include "codepage_1252.h"
#include "entry_id.h"
#include "entry_table.h"
#include "text_escapes.h"
#include "text_form.h"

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

bool Fail(ParseError *error, size_t line, size_t column, std::string message)
{
    error->line = line;
    error->column = column;
    error->message = std::move(message);
    return false;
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
            return Fail(error, line, column, "\\x must be followed by two hexadecimal digits");
        if (high == 0 && low == 0)
            return Fail(error, line, column, "\\x00: an entry cannot hold a zero byte");
        *byte = static_cast<char>(high * 16 + low);
        *length = 4;
        return true;
    }
    int value = next != '\0' ? ByteOf(next) : -1;
    if (value < 0)
        return Fail(error, line, column, "unknown escape; the escapes are " + EscapeList());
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
        return Fail(error, line, column, "not UTF-8");
    if (cp == 0)
        return Fail(error, line, column, "an entry cannot hold a zero byte");
    if (cp < 0x20 || cp == 0x7F)
        return Fail(error, line, column,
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

// Decodes the text part of one line into bytes; column is that of its first
// character. The bytes are never more than the text's. With folded given,
// look-alikes outside Windows-1252 become their nearest character there and
// are appended to it, positioned in the text's characters.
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
            return Fail(error, line, column, "character " + cp1252::CodePointName(cp) + " is not in Windows-1252");
        *w++ = static_cast<char>(byte);
        ++column;
    }
    bytes.resize(static_cast<size_t>(w - bytes.data()));
    return true;
}

// Whether nothing but white space and line ends remains.
bool OnlyBlankFrom(std::string_view text, size_t pos)
{
    return text.find_first_not_of(" \t\r\n", pos) == std::string_view::npos;
}

// Reads the ID that begins a line, which must be the next entry's; *digits
// gets its length, and *given the ID read (expected when there is none).
bool ReadId(std::string_view row, size_t line, size_t expected, size_t *digits, size_t *given, ParseError *error)
{
    *given = expected;
    size_t id = 0;
    bool huge = false;
    size_t &at = *digits;
    while (at < row.size() && row[at] >= '0' && row[at] <= '9') {
        if (id > 100000000)
            huge = true;
        else
            id = id * 10 + static_cast<size_t>(row[at] - '0');
        ++at;
    }
    if (at == 0)
        return Fail(error, line, 1, "expected the entry ID (digits), a tab and the text");
    if (!huge)
        *given = id;
    if (at < row.size() && row[at] != '\t')
        return Fail(error, line, at + 1, "expected a tab after the entry ID");
    std::string written(row.substr(0, at));
    if (!huge && id > expected)
        return Fail(error, line, 1,
                    "ID " + written + " where " + EntryId(expected) + " comes here: the line of entry " +
                        EntryId(expected) + (id - expected > 1 ? " (and those up to " + EntryId(id - 1) + ")" : "") +
                        " is missing (IDs run 0, 1, 2, ... without a gap; a line of the ID alone is an "
                        "empty entry)");
    if (huge || id != expected)
        return Fail(error, line, 1,
                    "ID " + written + " out of order: entry " + (huge ? written : EntryId(id)) +
                        (huge ? " cannot be" : " came on an earlier line") + ", and " + EntryId(expected) +
                        " comes here");
    return true;
}

// The line that begins at text[pos], without its line feed; *end gets where
// it ends.
std::string_view LineAt(std::string_view text, size_t pos, size_t *end)
{
    *end = text.find('\n', pos);
    if (*end == std::string_view::npos)
        *end = text.size();
    std::string_view row = text.substr(pos, *end - pos);
    // A CRLF line end: the dump writes a text's carriage return as \r, so a
    // raw one before the line feed is never part of the text.
    if (!row.empty() && row.back() == '\r' && *end < text.size())
        row.remove_suffix(1);
    return row;
}

// Appends a copy of one line's bytes to the EntryTable as its next entry.
bool AppendEntry(const std::string &bytes, size_t line, ParseError *error)
{
    char *entry = EntryTable::CopyText(bytes.data(), bytes.size());
    if (entry == nullptr || !EntryTable::Append(entry))
        return Fail(error, line, 0, "out of memory");
    return true;
}

} // namespace

bool ParseDump(std::string_view text, ParseError *error)
{
    return ParseDump(text, error, nullptr);
}

bool ParseDump(std::string_view text, ParseError *error, std::vector<FoldedLine> *folds)
{
    bool first = true;
    return ParseDump(
        text,
        [&](const ParseError &e) {
            if (first)
                *error = e;
            first = false;
        },
        folds);
}

bool ParseDump(std::string_view text, const std::function<void(const ParseError &)> &onError,
               std::vector<FoldedLine> *folds)
{
    EntryTable::Clear();
    std::vector<cp1252::Folded> folded;
    std::string bytes;
    ParseError error;
    bool failed = false;
    // The entry the next line is for. After a faulty line the table is no
    // longer filled, but the lines are still read for their faults: a line
    // with a wrong ID is taken as that entry's, and one without an ID as no
    // entry, so that one missing, repeated or broken line is one fault, not
    // one for every line after it.
    size_t expected = 0;
    size_t line = 1;
    // A byte order mark, which some editors put at the start of UTF-8.
    size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    for (; pos < text.size(); ++line) {
        size_t end = 0;
        std::string_view row = LineAt(text, pos, &end);
        // Blank lines at the end, as editors leave them, end the text.
        if (OnlyBlankFrom(text, pos))
            break;
        pos = end + 1;
        size_t digits = 0, given = 0;
        bool ok = ReadId(row, line, expected, &digits, &given, &error);
        // A line without an ID (a stray line break in a text) is no entry.
        if (digits > 0)
            expected = given + 1;
        // A bare ID is an empty entry: its tab is what editors trim.
        std::string_view rest = digits < row.size() ? row.substr(digits + 1) : std::string_view();
        folded.clear();
        ok = ok && DecodeText(rest, line, digits + 2, bytes, &error, folds != nullptr ? &folded : nullptr);
        if (!ok) {
            onError(error);
            failed = true;
            continue;
        }
        if (failed)
            continue;
        if (!folded.empty())
            folds->push_back({line, given, cp1252::FoldedList(folded)});
        if (!AppendEntry(bytes, line, &error)) {
            onError(error);
            EntryTable::Clear();
            return false;
        }
    }
    if (failed)
        EntryTable::Clear();
    return !failed;
}
