// The text form of entries (dump and its parser) and the code page under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "codepage_1252.h"
#include "text_form.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "test_files.h"

using testentries::Entries;
using testentries::SetTable;
using Texts = std::vector<std::string>;

namespace {

class TextFormTest : public ::testing::Test {
protected:
    // Clearing the table both before and after each test keeps one test's entries out of the next,
    // since the entry table is shared by the whole process.
    void SetUp() override { EntryTable::Clear(); }
    void TearDown() override { EntryTable::Clear(); }

    // Fills the table with the texts and returns DumpTable's output, leaving the table filled so
    // that a later SaveEngFile or ParseDump check works on those same entries.
    static std::string Dump(const Texts &texts)
    {
        SetTable(texts);
        std::string out;
        DumpTable(out);
        return out;
    }
};

TEST_F(TextFormTest, DumpEscapesOrDecodesEachKindOfByte)
{
    struct Case {
        int byte;
        const char *form;
    };
    // Printable ASCII stays literal. Tab, line feed, carriage return and backslash get short
    // escapes. Other controls, 0x7F and the five bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D become
    // \xHH. The remaining bytes are written as the UTF-8 of their Windows-1252 character, so 0x80
    // becomes U+20AC.
    const Case cases[] = {
        {'A', "A"},       {' ', " "},       {'\t', "\\t"},    {'\n', "\\n"},    {'\r', "\\r"},
        {'\\', "\\\\"},   {0x01, "\\x01"},  {0x1B, "\\x1B"},  {0x1F, "\\x1F"},  {0x7F, "\\x7F"},
        {0x81, "\\x81"},  {0x8D, "\\x8D"},  {0x8F, "\\x8F"},  {0x90, "\\x90"},  {0x9D, "\\x9D"},
        {0x80, "\u20AC"}, {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
    };
    // Each byte before a full stop: at the end of a text a space is escaped
    // (the test below).
    for (const Case &c : cases)
        EXPECT_EQ(Dump({std::string(1, static_cast<char>(c.byte)) + "."}), std::string("0000\t") + c.form + ".\n")
            << "byte " << c.byte;
}

// Trimming trailing white space, as many editors do on save, must not
// change what the lines mean.
TEST_F(TextFormTest, TrailingSpacesAreWrittenSoThatTrimmingKeepsThem)
{
    struct Case {
        std::string text, line;
    };
    // Only the final space is escaped: for "a  " the first space is no longer at the end, so it
    // stays literal. A trailing 0xA0 is escaped rather than decoded, a leading space stays as it
    // is, and an empty text leaves just the ID and tab.
    const Case cases[] = {
        {"a ", "0000\ta\\x20\n"}, {"a  ", "0000\ta \\x20\n"}, {"\xA0", "0000\t\\xA0\n"},
        {" a", "0000\t a\n"},     {"", "0000\t\n"},
    };
    for (const Case &c : cases) {
        std::string dump = Dump({c.text});
        EXPECT_EQ(dump, c.line);
        // Strips trailing spaces, tabs and line feeds, then restores one line feed. For the empty
        // text "0000\t\n" becomes "0000\n", so the parser must read a bare ID as an empty entry.
        std::string trimmed = dump.substr(0, dump.find_last_not_of(" \t\n") + 1) + "\n";
        ParseError error;
        ASSERT_TRUE(ParseDump(trimmed, &error)) << error.message;
        EXPECT_EQ(Entries(), Texts{c.text});
    }
}

TEST_F(TextFormTest, IdsHaveAtLeastFourDigits)
{
    // Holds 10001 texts, all empty but the first and last, so IDs run from 0000 to 10000.
    Texts texts(10001);
    texts[0] = "first";
    texts[10000] = "last";
    std::string out = Dump(texts);
    EXPECT_EQ(out.substr(0, 11), "0000\tfirst\n");
    // Four digits are zero-padded, 9999 is followed directly by 10000, and an empty entry is its
    // ID and a tab with nothing after.
    EXPECT_NE(out.find("\n0009\t\n"), std::string::npos);
    EXPECT_NE(out.find("\n9999\t\n10000\tlast\n"), std::string::npos);
    // An empty table dumps as nothing at all, not even a line feed.
    EXPECT_EQ(Dump({}), "");
}

// What build writes for a dump is what the writer makes of the table.
TEST_F(TextFormTest, EveryByteSurvivesDumpParseAndSave)
{
    testfiles::TempDir dir;
    Texts texts = testentries::EveryByte();
    std::string dump = Dump(texts);
    // Dump left the EveryByte table loaded, so direct.eng is what the writer makes straight from
    // the table.
    ASSERT_EQ(SaveEngFile(dir.File("direct.eng").c_str()), SaveResult::Saved);

    ParseError error;
    // ParseDump replaces the table with the parsed entries before built.eng is saved.
    ASSERT_TRUE(ParseDump(dump, &error)) << error.line << ":" << error.column << " " << error.message;
    EXPECT_EQ(Entries(), texts);
    ASSERT_EQ(SaveEngFile(dir.File("built.eng").c_str()), SaveResult::Saved);
    EXPECT_EQ(testfiles::ReadBytes(dir.File("built.eng")), testfiles::ReadBytes(dir.File("direct.eng")));
    std::string again;
    // Dumping the parsed table again must give the same text, so dump and parse round-trip
    // exactly.
    DumpTable(again);
    EXPECT_EQ(again, dump);
}

TEST_F(TextFormTest, ParserTakesWhatTheDumpNeverWrites)
{
    struct Case {
        const char *what;
        std::string text;
        Texts entries;
    };
    // A short ID such as "1" is accepted. U+0081 is read as byte 0x81 because that byte has no
    // character of its own, unlike U+0080, which a later case refuses. Only the first tab on a
    // line separates the ID from the text.
    const Case cases[] = {
        {"no line feed at the end", "0000\ta\n1\tb", {"a", "b"}},
        {"short and long IDs", "0\ta\n00001\tb\n", {"a", "b"}},
        {"lower-case hex", "0000\t\\xe9\\x7f\n", {"\xE9\x7F"}},
        {"hex escape of a printable byte", "0000\t\\x41\n", {"A"}},
        {"C1 control of an unassigned byte", "0000\t\xC2\x81\n", {"\x81"}},
        {"tab-looking text after the first tab", "0000\t0001\\tb\n", {"0001\tb"}},
        {"nothing at all", "", {}},
        {"blank lines at the end", "0000\ta\n\n \t\r\n\n", {"a"}},
        {"a bare ID, its tab trimmed away", "0000\n0001\tb\n0002", {"", "b", ""}},
        {"CRLF line ends", "0000\ta\r\n0001\r\n0002\tc\\r\r\n", {"a", "", "c\r"}},
        {"a byte order mark at the start",
         "\xEF\xBB\xBF"
         "0000\ta\n",
         {"a"}},
    };
    for (const Case &c : cases) {
        ParseError error;
        EXPECT_TRUE(ParseDump(c.text, &error)) << c.what << ": " << error.message;
        EXPECT_EQ(Entries(), c.entries) << c.what;
    }
}

TEST_F(TextFormTest, ParserNamesLineAndColumnOfTheFirstFault)
{
    struct Case {
        const char *what;
        std::string text;
        size_t line, column;
        const char *message; // a part of it
    };
    // Columns count characters, not bytes: in the U+1F600 case "0000\t" takes columns 1 to 5 and
    // each é one column, so the emoji sits at column 8. An ID too large to compare is reported as
    // out of order.
    const Case cases[] = {
        {"first ID not 0", "0001\ta\n", 1, 1, "0000 comes here"},
        {"ID skipped", "0000\ta\n0002\tb\n", 2, 1, "ID 0002 where 0001 comes here: the line of entry 0001 is missing"},
        {"ID repeated", "0000\ta\n0001\tb\n0001\tc\n", 3, 1, "entry 0001 came on an earlier line, and 0002 comes here"},
        {"huge ID", "0000\ta\n99999999999999999999\tb\n", 2, 1, "out of order"},
        {"no ID", "\ta\n", 1, 1, "expected the entry ID"},
        {"empty line between entries", "0000\ta\n\n0001\tb\n", 2, 1, "expected the entry ID"},
        {"no tab", "0000 a\n", 1, 5, "expected a tab"},
        {"character outside the code page", "0000\tab\xE4\xB8\xAD\n", 1, 8, "U+4E2D is not in Windows-1252"},
        {"column counts characters", "0000\t\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\n", 1, 8, "U+1F600"},
        {"C1 control with a character of its own", "0000\t\xC2\x80\n", 1, 6, "U+0080 is not in Windows-1252"},
        {"unknown escape", "0000\tab\\q\n", 1, 8, "unknown escape"},
        {"short hex escape", "0000\t\\x4\n", 1, 6, "two hexadecimal digits"},
        {"zero byte escape", "0000\t\\x00\n", 1, 6, "zero byte"},
        {"zero byte", std::string("0000\ta\0b\n", 9), 1, 7, "zero byte"},
        {"carriage return within a line", "0000\tab\rc\n", 1, 8, "must be written as \\r"},
        {"carriage return ending the last line", "0000\tab\r", 1, 8, "must be written as \\r"},
        {"byte order mark after the start",
         "0000\ta\n\xEF\xBB\xBF"
         "0001\tb\n",
         2, 1, "expected the entry ID"},
        {"literal tab", "0000\ta\tb\n", 1, 7, "must be written as \\t"},
        {"literal control byte", "0000\t\x01\n", 1, 6, "must be written as \\x01"},
        {"not UTF-8", "0000\ta\xE9z\n", 1, 7, "not UTF-8"},
        {"cut-short UTF-8 at the end", "0000\ta\xC3", 1, 7, "not UTF-8"},
        {"surrogate", "0000\t\xED\xA0\x80\n", 1, 6, "not UTF-8"},
    };
    for (const Case &c : cases) {
        // Filling the table first shows that a failed parse leaves it empty: neither the old entry
        // nor a partly parsed one remains.
        SetTable({"stale"});
        ParseError error;
        EXPECT_FALSE(ParseDump(c.text, &error)) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what;
        EXPECT_EQ(error.column, c.column) << c.what;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
        EXPECT_EQ(EntryTable::Count(), 0u) << c.what;
    }
}

// The look-alikes --fold takes: each becomes a character of Windows-1252,
// and text around them is kept.
TEST_F(TextFormTest, FoldTableMapsEachLookAlikeIntoWindows1252)
{
    // Every look-alike must start outside the code page, where AnsiOfCodePoint is negative, and
    // end inside it.
    for (const cp1252::LookAlike &lookAlike : cp1252::LookAlikes()) {
        EXPECT_LT(layer::AnsiOfCodePoint(lookAlike.from), 0) << cp1252::CodePointName(lookAlike.from);
        EXPECT_GE(layer::AnsiOfCodePoint(lookAlike.to), 0) << cp1252::CodePointName(lookAlike.from);
    }
    struct Case {
        std::string in, out;
        size_t folded;
    };
    // U+4E2D has no look-alike and is kept while the space after it folds. In the last case a byte
    // that is not UTF-8 passes through unchanged. The folded count equals the number of
    // replacements.
    const Case cases[] = {
        {"5\u202F%", "5\u00A0%", 1},         {"1\u2007000", "1\u00A0000", 1}, {"e\u2010mail", "e-mail", 1},
        {"A\u2011B\u2212C", "A-B-C", 2},     {"l\u02BCeau", "l\u2019eau", 1}, {"\u4E2D\u202F", "\u4E2D\u00A0", 1},
        {"plain \u00E9", "plain \u00E9", 0}, {"\xE9\u2011", "\xE9-", 1},
    };
    for (const Case &c : cases) {
        std::vector<cp1252::Folded> folded;
        EXPECT_EQ(cp1252::Fold(c.in, &folded), c.out) << c.in;
        EXPECT_EQ(folded.size(), c.folded) << c.in;
    }
    std::vector<cp1252::Folded> folded;
    // Positions count characters from 1: a is 1, U+2011 is 2, b is 3 and U+202F is 4.
    cp1252::Fold("a\u2011b\u202F", &folded);
    EXPECT_EQ(cp1252::FoldedList(folded),
              "character 2 U+2011 (non-breaking hyphen) as '-', character 4 U+202F (narrow no-break space) as U+00A0");
}

} // namespace
