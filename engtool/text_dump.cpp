// The text form of a table: writing the dump lines, and parsing them back
// into the EntryTable.
#include "text_form.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "codepage.h"
#include "codepage_1252.h"
#include "entry_id.h"
#include "entry_table.h"

namespace {

// What each byte becomes in a dump line: an escape or its UTF-8 form.
struct Form {
    unsigned char length = 0;
    char bytes[4] = {};
};

const char kHex[] = "0123456789ABCDEF";

// The bytes written as a backslash and a letter; every other control byte is
// \xNN.
struct Escape {
    char byte;
    char letter;
};
const Escape kEscapes[] = {{'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}, {'\\', '\\'}};

// The escape's letter for a byte, or 0 when it has none.
char LetterOf(long byte)
{
    for (const Escape &escape : kEscapes)
        if (escape.byte == byte)
            return escape.letter;
    return 0;
}

// The byte an escape's letter stands for, or -1 when the letter is none.
int ByteOf(char letter)
{
    for (const Escape &escape : kEscapes)
        if (escape.letter == letter)
            return static_cast<unsigned char>(escape.byte);
    return -1;
}

// The escapes as a list for a message: "\t, \n, \r, \\ and \xNN".
std::string EscapeList()
{
    std::string list;
    for (const Escape &escape : kEscapes)
        list += std::string{'\\', escape.letter} + ", ";
    list.resize(list.size() - 2);
    return list + " and \\xNN";
}

bool MustBeHex(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F || layer::IsUnassignedAnsi(byte);
}

std::array<Form, 256> MakeForms()
{
    std::array<Form, 256> forms{};
    for (unsigned byte = 1; byte < 256; ++byte) {
        Form &form = forms[byte];
        std::string text;
        if (char letter = LetterOf(static_cast<long>(byte)))
            text = {'\\', letter};
        else if (MustBeHex(static_cast<unsigned char>(byte)))
            text = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        else
            layer::AppendUtf8(text, layer::CodePointOfAnsi(static_cast<unsigned char>(byte)));
        form.length = static_cast<unsigned char>(text.size());
        memcpy(form.bytes, text.data(), text.size());
    }
    return forms;
}

const std::array<Form, 256> &Forms()
{
    static const std::array<Form, 256> forms = MakeForms();
    return forms;
}

// Bytes that editors take for trailing white space: the space, and the
// no-break space (A0), which some count as white space too. The tab is
// always escaped.
bool IsTrimmed(unsigned char byte)
{
    return byte == ' ' || byte == 0xA0;
}

// Writes \xNN for the byte at w; gives the end.
char *WriteHex(char *w, unsigned char byte)
{
    const char escape[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    memcpy(w, escape, sizeof escape);
    return w + sizeof escape;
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
    EntryTable::Clear();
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
        // Latin-1 letters and signs, and the unassigned bytes' C1 controls,
        // are two bytes of UTF-8 and their own byte.
        if ((c == 0xC2 || c == 0xC3) && at + 1 < text.size() &&
            (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
            unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);
            if (cp >= 0xA0 || layer::IsUnassignedAnsi(static_cast<unsigned char>(cp))) {
                *w++ = static_cast<char>(cp);
                at += 2;
                ++column;
                continue;
            }
        }
        long cp = layer::DecodeUtf8(text, &at);
        if (cp < 0)
            return Fail(error, line, column, "not UTF-8");
        if (cp == 0)
            return Fail(error, line, column, "an entry cannot hold a zero byte");
        if (cp < 0x20 || cp == 0x7F)
            return Fail(error, line, column,
                        "control character " + cp1252::CodePointName(cp) + " must be written as " + EscapeOf(cp));
        int byte = layer::AnsiOfCodePoint(static_cast<char32_t>(cp));
        if (byte < 0 && folded != nullptr) {
            for (const cp1252::LookAlike &lookAlike : cp1252::LookAlikes())
                if (lookAlike.from == static_cast<char32_t>(cp)) {
                    byte = layer::AnsiOfCodePoint(lookAlike.to);
                    folded->push_back({column - firstColumn + 1, lookAlike});
                }
        }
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
// gets its length.
bool ReadId(std::string_view row, size_t line, size_t expected, size_t *digits, ParseError *error)
{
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
    if (at < row.size() && row[at] != '\t')
        return Fail(error, line, at + 1, "expected a tab after the entry ID");
    std::string given(row.substr(0, at));
    if (!huge && id > expected)
        return Fail(error, line, 1,
                    "ID " + given + " where " + EntryId(expected) + " comes here: the line of entry " +
                        EntryId(expected) + (id - expected > 1 ? " (and those up to " + EntryId(id - 1) + ")" : "") +
                        " is missing (IDs run 0, 1, 2, ... without a gap; a line of the ID alone is an "
                        "empty entry)");
    if (huge || id != expected)
        return Fail(error, line, 1,
                    "ID " + given + " out of order: entry " + (huge ? given : EntryId(id)) +
                        (huge ? " cannot be" : " came on an earlier line") + ", and " + EntryId(expected) +
                        " comes here");
    return true;
}

} // namespace

void DumpTable(std::string &out)
{
    const std::array<Form, 256> &forms = Forms();
    const size_t kMostPerByte = sizeof(Form::bytes);
    size_t n = EntryTable::Count();
    // Each line is written in place, every form copied as four bytes; room
    // for the longest line is made before it.
    size_t used = out.size();
    for (size_t k = 0; k < n; ++k) {
        const unsigned char *text = reinterpret_cast<const unsigned char *>(EntryTable::At(k));
        size_t most = IdLength(k) + 2 + kMostPerByte * (strlen(reinterpret_cast<const char *>(text)) + 1);
        if (out.size() - used < most)
            out.resize(std::max(2 * out.size(), used + most));
        char *w = out.data() + used;
        w = WriteId(w, k);
        *w++ = '\t';
        const unsigned char *p = text;
        for (; *p != 0; ++p) {
            memcpy(w, forms[*p].bytes, kMostPerByte);
            w += forms[*p].length;
        }
        // A space at the end of the text is escaped, so that an editor that
        // trims trailing white space cannot take it away.
        if (p != text && IsTrimmed(p[-1])) {
            w -= forms[p[-1]].length;
            w = WriteHex(w, p[-1]);
        }
        *w++ = '\n';
        used = static_cast<size_t>(w - out.data());
    }
    out.resize(used);
}

void DumpText(std::string_view text, std::string &out)
{
    const std::array<Form, 256> &forms = Forms();
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (i + 1 == text.size() && IsTrimmed(byte)) {
            char hex[4];
            out.append(hex, static_cast<size_t>(WriteHex(hex, byte) - hex));
        } else {
            out.append(forms[byte].bytes, forms[byte].length);
        }
    }
}

void DumpBytes(std::string_view bytes, std::string &out)
{
    const std::array<Form, 256> &forms = Forms();
    const size_t kMostPerLine = 64;
    size_t onLine = 0;
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0)
            out += "\\x00";
        else
            out.append(forms[byte].bytes, forms[byte].length);
        if (byte == 0 || ++onLine == kMostPerLine) {
            out += '\n';
            onLine = 0;
        }
    }
    if (onLine > 0)
        out += '\n';
}

bool ParseDump(std::string_view text, ParseError *error)
{
    return ParseDump(text, error, nullptr);
}

bool ParseDump(std::string_view text, ParseError *error, std::vector<FoldedLine> *folds)
{
    EntryTable::Clear();
    std::vector<cp1252::Folded> folded;
    std::string bytes;
    size_t line = 1;
    // A byte order mark, which some editors put at the start of UTF-8.
    size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view row = text.substr(pos, end - pos);
        // A CRLF line end: the dump writes a text's carriage return as \r,
        // so a raw one before the line feed is never part of the text.
        if (!row.empty() && row.back() == '\r' && end < text.size())
            row.remove_suffix(1);
        // Blank lines at the end, as editors leave them, end the text.
        if (OnlyBlankFrom(text, pos))
            break;
        size_t expected = EntryTable::Count();
        size_t digits = 0;
        if (!ReadId(row, line, expected, &digits, error))
            return false;
        // A bare ID is an empty entry: its tab is what editors trim.
        std::string_view rest = digits < row.size() ? row.substr(digits + 1) : std::string_view();
        folded.clear();
        if (!DecodeText(rest, line, digits + 2, bytes, error, folds != nullptr ? &folded : nullptr))
            return false;
        if (!folded.empty())
            folds->push_back({line, expected, cp1252::FoldedList(folded)});
        char *entry = EntryTable::CopyText(bytes.data(), bytes.size());
        if (entry == nullptr)
            return Fail(error, line, 0, "out of memory");
        if (!EntryTable::Append(entry))
            return Fail(error, line, 0, "out of memory");
        pos = end + 1;
        ++line;
    }
    return true;
}
