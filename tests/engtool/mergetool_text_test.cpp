// The text engtool mergetool puts in the editor, the conflict markers left
// in it, and the git settings engtool git-setup writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_table.h"
#include "git_settings.h"
#include "merge_text.h"
#include "table_merge.h"
#include "text_form.h"

using Texts = std::vector<std::string>;

namespace {

// MergedText renders a merge result as dump lines: a clean entry as its four-digit ID, a tab and
// its text with escapes, and each conflict as the ours line and the theirs line of that one ID
// between the labelled markers. A side that has no entry at that ID gives no line, so the block
// for an entry removed on ours is "<<<<<<< ours", then "=======" directly, then theirs. The tab in
// "B\t" comes out as the two characters \t.
TEST(MergedTextTest, PutsEachConflictsTwoLinesBetweenMarkers)
{
    struct Case {
        const char *what;
        Texts base, ours, theirs;
        std::string text;
    };
    const Case cases[] = {
        {"a clean merge is plain dump lines", {"a", "b"}, {"A", "b"}, {"a", "B\t"}, "0000\tA\n0001\tB\\t\n"},
        {"changed on both sides",
         {"Open", "Save"},
         {"Open", "Store"},
         {"Open", "Sichern"},
         "0000\tOpen\n<<<<<<< ours\n0001\tStore\n=======\n0001\tSichern\n>>>>>>> theirs\n"},
        {"appended on both sides, texts with line breaks",
         {"a"},
         {"a", "x\r\ny"},
         {"a", "z"},
         "0000\ta\n<<<<<<< ours\n0001\tx\\r\\ny\n=======\n0001\tz\n>>>>>>> theirs\n"},
        {"removed at the end on ours, changed on theirs",
         {"a", "b"},
         {"a"},
         {"a", "B"},
         "0000\ta\n<<<<<<< ours\n=======\n0001\tB\n>>>>>>> theirs\n"},
        {"no base (git mergetool's empty BASE)",
         {},
         {"a", "b"},
         {"a", "c"},
         "0000\ta\n<<<<<<< ours\n0001\tb\n=======\n0001\tc\n>>>>>>> theirs\n"},
    };
    // SCOPED_TRACE names the case in every failure inside the loop body, so the assertion itself
    // needs no streamed label.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MergeLabels labels;
        // The same labels go to both calls, which is why the markers in the rendered text match
        // the expected strings.
        std::string text = MergedText(MergeTables(c.base, c.ours, c.theirs, labels), labels);
        EXPECT_EQ(text, c.text);
    }
}

TEST(MergedTextTest, EachSideKeptBuildsThatSidesTable)
{
    const Texts base = {"Open", "Save", "Quit"}, ours = {"Open", "Store", "Quit", "Mine"},
                theirs = {"Offen", "Sichern", "Quit", "Yours"};
    std::string text = MergedText(MergeTables(base, ours, theirs), MergeLabels());
    EXPECT_EQ(MarkerLines(text), (std::vector<size_t>{2, 4, 6, 8, 10, 12}));
    // Keeping every line of ours, then of theirs, between the markers.
    for (bool keepOurs : {true, false}) {
        std::string resolved;
        bool inOurs = false, inTheirs = false;
        size_t at = 0;
        // This mimics resolving in an editor. Every text line ends with '\n', so each line is
        // taken with its line break, and the concatenation stays a valid dump.
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at + 1);
            at = end + 1;
            if (line.rfind("<<<<<<<", 0) == 0 || line.rfind("=======", 0) == 0 || line.rfind(">>>>>>>", 0) == 0) {
                // A "<" marker opens the ours part and a "=" marker the theirs part. A ">" marker
                // clears both flags, so the lines that follow are shared again.
                inOurs = line[0] == '<';
                inTheirs = line[0] == '=';
                continue;
            }
            if ((!inOurs && !inTheirs) || (inOurs && keepOurs) || (inTheirs && !keepOurs))
                resolved += line;
        }
        ParseError error;
        // ParseDump loads the entries into the static EntryTable instead of returning them. The
        // table is read out here and then cleared, so the second pass and later tests start from
        // an empty table.
        ASSERT_TRUE(ParseDump(resolved, &error)) << error.message;
        Texts built;
        for (size_t k = 0; k < EntryTable::Count(); ++k)
            built.push_back(EntryTable::At(k));
        EntryTable::Clear();
        EXPECT_EQ(built,
                  (keepOurs ? Texts{"Offen", "Store", "Quit", "Mine"} : Texts{"Offen", "Sichern", "Quit", "Yours"}));
    }
}

// The cases show what counts as a marker: a line that starts with seven or more of '<', '|', '='
// or '>' and then ends, with or without CR, or goes on after a space. A run of six, a run that
// goes straight into a word, and markers after a dump line's tab are not counted. The numbers are
// 1-based, and a last line without '\n' still counts.
TEST(MarkerLinesTest, FindsMarkersLeftAndNothingElse)
{
    struct Case {
        std::string text;
        std::vector<size_t> lines;
    };
    const Case cases[] = {
        {"0000\ta\n0001\tb\n", {}},
        {"<<<<<<< ours\n0000\ta\n=======\n0000\tb\n>>>>>>> theirs\n", {1, 3, 5}},
        {"<<<<<<<\r\n0000\ta\r\n||||||| base\r\n=========\r\n>>>>>>>>>", {1, 3, 4, 5}},
        {"<<<<<< six\n====== \n0000\t<<<<<<< in a text\n<<<<<<<x\n", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkerLines(c.text), c.lines) << c.text;
}

TEST(GitSettingsTest, EngtoolIsOneShellWordAndPercentSignsSurviveTheDriverLine)
{
    struct Case {
        std::string path, word;
    };
    const Case cases[] = {
        {"engtool", "engtool"},
        {"/usr/local/bin/engtool", "/usr/local/bin/engtool"},
        {"/home/a b/engtool", "'/home/a b/engtool'"},
        {"/tmp/it's/engtool", "'/tmp/it'\\''s/engtool'"},
        {"/opt/$HOME;rm/engtool", "'/opt/$HOME;rm/engtool'"},
        {"/x/100%/engtool", "'/x/100%/engtool'"},
    };
    // ShellWord leaves a path with no special characters as it is. Anything else goes in single
    // quotes, with each ' written as '\''. A '%' alone is enough to quote the path.
    for (const Case &c : cases)
        EXPECT_EQ(ShellWord(c.path), c.word) << c.path;

    std::vector<GitSetting> settings = GitSettings("'/x/100%/engtool'");
    auto value = [&settings](const std::string &key) {
        for (const GitSetting &s : settings)
            if (s.key == key)
                return s.value;
        // A key that is missing yields this text, so a failed EXPECT shows it instead of an empty
        // value.
        return std::string("<not set>");
    };
    EXPECT_EQ(value("diff.eng.textconv"), "'/x/100%/engtool' dump --textconv");
    EXPECT_EQ(value("diff.eng.cachetextconv"), "true");
    // git expands %O, %A ... and %% in the driver's line, nowhere else.
    EXPECT_EQ(value("merge.eng.driver"), "'/x/100%%/engtool' merge %O %A %B %P %L %X %Y");
    EXPECT_EQ(value("mergetool.engtool.cmd"),
              "'/x/100%/engtool' mergetool \"$BASE\" \"$LOCAL\" \"$REMOTE\" \"$MERGED\"");
    EXPECT_EQ(value("mergetool.engtool.trustExitCode"), "true");
}

} // namespace
