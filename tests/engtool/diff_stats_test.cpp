// engtool diff and stats on small tables, as scripts and translators run
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_helpers.h"

using namespace clitest;
using Texts = std::vector<std::string>;

namespace {

class EngtoolDiffStatsTest : public FolderTest {};

// Each case is packed into old.eng and new.eng and compared twice, as a listing and with --stat;
// both runs must give exit 0 when the entries match and 1 when they differ, with the entries
// listed by ID.
TEST_F(EngtoolDiffStatsTest, DiffListsChangedAddedAndRemovedEntriesByIdAsDiffDoes)
{
    struct Case {
        const char *what;
        Texts before, after;
        int code;
        std::string out, stat; // the lines after --- and +++; --stat's counts
    };
    // Emptying an entry counts as a change, not a removal, and added or removed entries at the end
    // show only "+" or "-" lines. In the escaped case, entry 0000 is equal on both sides and not
    // listed; a tab prints as \t, a literal backslash as \\, a trailing space as \x20, E9 as é in
    // UTF-8 and 81 as \x81.
    const Case cases[] = {
        {"the same entries",
         {"Open", "", "Quit"},
         {"Open", "", "Quit"},
         0,
         "",
         "0 changed, 0 added, 0 removed; 3 -> 3"},
        {"no entries on either side", {}, {}, 0, "", "0 changed, 0 added, 0 removed; 0 -> 0"},
        {"one changed",
         {"Open", "Save", "Quit"},
         {"Open", "Store", "Quit"},
         1,
         "-0001\tSave\n+0001\tStore\n",
         "1 changed, 0 added, 0 removed; 3 -> 3"},
        {"appended",
         {"Open"},
         {"Open", "New", ""},
         1,
         "+0001\tNew\n+0002\t\n",
         "0 changed, 2 added, 0 removed; 1 -> 3"},
        {"removed at the end", {"Open", "Quit"}, {"Open"}, 1, "-0001\tQuit\n", "0 changed, 0 added, 1 removed; 2 -> 1"},
        {"emptied", {"Open"}, {""}, 1, "-0000\tOpen\n+0000\t\n", "1 changed, 0 added, 0 removed; 1 -> 1"},
        {"texts in the dump's escaped form",
         {"a\r\nb", "tab\there", "caf\xE9"},
         {"a\r\nb", "tab\\there ", "caf\xE9\x81"},
         1,
         "-0001\ttab\\there\n+0001\ttab\\\\there\\x20\n-0002\tcaf\xC3\xA9\n+0002\tcaf\xC3\xA9\\x81\n",
         "2 changed, 0 added, 0 removed; 3 -> 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Put("old.eng", Packed(c.before));
        Put("new.eng", Packed(c.after));
        Result r = Engtool(dir, {"diff", "old.eng", "new.eng"});
        EXPECT_EQ(r.code, c.code) << r.err;
        // With no differences, not even the two header lines are printed.
        EXPECT_EQ(r.out, c.out.empty() ? "" : "--- old.eng\n+++ new.eng\n" + c.out);
        EXPECT_EQ(r.err, "");
        r = Engtool(dir, {"diff", "--stat", "old.eng", "new.eng"});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, "old.eng -> new.eng: " + c.stat + " entries\n");
    }
}

// Entries are compared, not bytes: a table that is not packed equals its
// packed form. Trouble is exit 2, as with diff(1).
TEST_F(EngtoolDiffStatsTest, DiffComparesEntriesAndExitsTwoOnTrouble)
{
    Put("packed.eng", Packed({"A", "B"}));
    // Offsets 4 and 7: "A" at 4, a gap byte at 6, "B" at 7, the same entries as packed.eng, so
    // diff reports no difference.
    Put("loose.eng", U16(4) + U16(7) + std::string("A\0?B\0", 5));
    // Offset 99 lies past the end of a 5-byte file.
    Put("broken.eng", U16(4) + U16(99) + "A");
    Result r = Engtool(dir, {"diff", "packed.eng", "loose.eng"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    // The stdin table is named <stdin> in the header, and its entry 0001 "C" differs from "B".
    r = Engtool(dir, {"diff", "-", "loose.eng"}, Packed({"A", "C"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "--- <stdin>\n+++ loose.eng\n-0001\tC\n+0001\tB\n");
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {"a missing file", {"diff", "packed.eng", "missing.eng"}, "engtool: missing.eng: no such file\n"},
        {"a file the reader refuses",
         {"diff", "broken.eng", "packed.eng"},
         "engtool: broken.eng: the reader refuses it"},
        {"stdin twice", {"diff", "-", "-"}, "engtool: -: stdin can be only one of the two tables\n"},
        {"one operand", {"diff", "packed.eng"}, "wrong number of arguments for diff"},
    };
    // Each fault gives exit 2, nothing on stdout and the reason on stderr.
    for (const Case &c : cases) {
        r = Engtool(dir, c.args);
        EXPECT_EQ(r.code, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST_F(EngtoolDiffStatsTest, StatsCountsEntriesAndTheRoomBelow64KiB)
{
    struct Case {
        const char *what;
        std::string bytes;
        std::string line;
    };
    // Bytes are counted for the packed form: for four entries, 8 bytes of offsets plus "Open" and
    // "Quit" with zeros (5 each) and two lone zeros make 20. The file with a gap is 9 bytes but
    // counts as 8. In the case past the limit, entry 0001 starts at byte 6 and 70,001 bytes end at
    // 70,007, which is 4471 past 65,536. In the last case, entry 0001 starts at 59,933 and ends
    // exactly at 65,536, leaving 65,535 − 59,933 = 5602 bytes of growth.
    const Case cases[] = {
        {"an empty table", "", "0 entries, 0 empty, 0 bytes used, 65536 left below 64 KiB"},
        {"entries and empty ones", Packed({"Open", "", "Quit", ""}),
         "4 entries, 2 empty, 20 bytes used, 65516 left below 64 KiB"},
        {"a table that is not packed counts as packed", U16(4) + U16(7) + std::string("A\0?B\0", 5),
         "2 entries, 0 empty, 8 bytes used, 65528 left below 64 KiB"},
        {"exactly full", Packed({std::string(65536 - 2 - 1, 'x')}),
         "1 entry, 0 empty, 65536 bytes used, 0 left below 64 KiB"},
        {"a last entry running past", Packed({"a", std::string(70000, 'x')}),
         "2 entries, 0 empty, 70007 bytes used, 0 left below 64 KiB (the last entry, 70001 bytes from byte 6, runs "
         "4471 "
         "bytes past it; the texts before it can still grow by 65529 bytes, until it starts at byte 65535)"},
        {"a long last entry that ends at the reach, after texts that still have room",
         Packed({std::string(59928, 'a'), std::string(65536 - 59933 - 1, 'x')}),
         "2 entries, 0 empty, 65536 bytes used, 0 left below 64 KiB (the texts before the last entry can still grow by "
         "5602 bytes, until it starts at byte 65535)"},
    };
    std::vector<std::string> args = {"stats"};
    std::string expected;
    // Each table is checked alone, and its name and line are collected for the run over all of
    // them.
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "t" + std::to_string(i) + ".eng";
        Put(name, cases[i].bytes);
        args.push_back(name);
        expected += name + ": " + cases[i].line + "\n";
        Result r = Engtool(dir, {"stats", name});
        EXPECT_EQ(r.code, 0) << cases[i].what << r.err;
        EXPECT_EQ(r.out, name + ": " + cases[i].line + "\n") << cases[i].what;
    }
    // Several files; one that cannot be read is reported, the rest counted.
    args.push_back("missing.eng");
    Result r = Engtool(dir, args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "engtool: missing.eng: no such file\n");
    // "a" with its zero and a lone zero, after 4 bytes of offsets, make 7 bytes; 65,536 − 7 =
    // 65,529.
    r = Engtool(dir, {"stats", "-"}, Packed({"a", ""}));
    EXPECT_EQ(r.out, "<stdin>: 2 entries, 1 empty, 7 bytes used, 65529 left below 64 KiB\n");
}

} // namespace
