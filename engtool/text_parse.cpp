// Reading the text form back: the lines, each one's ID, and its text
// (decoded in text_decode.cpp) as the next entry of the EntryTable.
#include <functional>
#include <string>
#include <utility>

#include "codepage.h"
#include "codepage_1252.h"
#include "entry_id.h"
#include "entry_table.h"
#include "text_decode.h"
#include "text_form.h"

namespace {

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
        return ParseFault(error, line, 1, "expected the entry ID (digits), a tab and the text");
    if (!huge)
        *given = id;
    if (at < row.size() && row[at] != '\t')
        return ParseFault(error, line, at + 1, "expected a tab after the entry ID");
    std::string written(row.substr(0, at));
    if (!huge && id > expected)
        return ParseFault(error, line, 1,
                          "ID " + written + " where " + EntryId(expected) + " comes here: the line of entry " +
                              EntryId(expected) +
                              (id - expected > 1 ? " (and those up to " + EntryId(id - 1) + ")" : "") +
                              " is missing (IDs run 0, 1, 2, ... without a gap; a line of the ID alone is an "
                              "empty entry)");
    if (huge || id != expected)
        return ParseFault(error, line, 1,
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
        return ParseFault(error, line, 0, "out of memory");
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
