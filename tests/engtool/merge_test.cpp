// The three-way merge by entry ID that engtool merge makes, and how it marks
// the entries both sides changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_merge.h"

using Texts = std::vector<std::string>;
using Ids = std::vector<size_t>;

namespace {

// What a conflicting entry holds with the default labels.
std::string Both(const std::string &ours, const std::string &theirs)
{
    return "<<<<<<< ours\r\n" + ours + "\r\n=======\r\n" + theirs + "\r\n>>>>>>> theirs";
}

Ids ConflictIds(const MergeResult &result)
{
    Ids ids;
    for (const MergeConflict &c : result.conflicts)
        ids.push_back(c.id);
    return ids;
}

TEST(MergeTablesTest, TakesEachSidesChangesAndMarksConflictsWithBoth)
{
    struct Case {
        const char *what;
        Texts base, ours, theirs, merged;
        Ids conflicts;
    };
    const Case cases[] = {
        {"nothing changed", {"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}, {}},
        {"different entries changed", {"a", "b", "c"}, {"A", "b", "c"}, {"a", "b", "C"}, {"A", "b", "C"}, {}},
        {"the same change on both sides", {"a", "b"}, {"a", "B"}, {"a", "B"}, {"a", "B"}, {}},
        {"an entry emptied on one side", {"a", "b"}, {"a", ""}, {"a", "b"}, {"a", ""}, {}},
        {"the same entry changed differently",
         {"a", "b", "c"},
         {"a", "ours", "C"},
         {"a", "theirs", "c"},
         {"a", Both("ours", "theirs"), "C"},
         {1}},
        {"changed to empty on one side, otherwise on the other",
         {"a", "b"},
         {"a", ""},
         {"a", "B"},
         {"a", "<<<<<<< ours\r\n=======\r\nB\r\n>>>>>>> theirs"},
         {1}},
        {"texts with line breaks of their own", {"a"}, {"x\r\ny"}, {"p\r\nq"}, {Both("x\r\ny", "p\r\nq")}, {0}},
        {"appended on one side", {"a"}, {"a"}, {"a", "new", "newer"}, {"a", "new", "newer"}, {}},
        {"appended on ours, changed on theirs", {"a"}, {"a", "new"}, {"A"}, {"A", "new"}, {}},
        {"appended differently on both sides",
         {"a"},
         {"a", "ours"},
         {"a", "theirs", "more"},
         {"a", Both("ours", "theirs"), "more"},
         {1}},
        {"the same appended on both sides", {"a"}, {"a", "new"}, {"a", "new"}, {"a", "new"}, {}},
        {"the last entry removed on one side", {"a", "b"}, {"a"}, {"a", "b"}, {"a"}, {}},
        {"removed on ours, changed on theirs",
         {"a", "b"},
         {"a"},
         {"a", "B"},
         {"a", "<<<<<<< ours\r\n=======\r\nB\r\n>>>>>>> theirs"},
         {1}},
        {"changed on ours, removed on theirs",
         {"a", "b"},
         {"a", "B"},
         {"a"},
         {"a", "<<<<<<< ours\r\nB\r\n=======\r\n>>>>>>> theirs"},
         {1}},
        {"removed on ours while theirs appended after it",
         {"a", "b"},
         {"a"},
         {"a", "b", "c"},
         {"a", "<<<<<<< ours\r\n=======\r\nb\r\n>>>>>>> theirs", "c"},
         {1}},
        {"all empty", {}, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        MergeResult result = MergeTables(c.base, c.ours, c.theirs);
        EXPECT_EQ(result.texts, c.merged) << c.what;
        EXPECT_EQ(ConflictIds(result), c.conflicts) << c.what;
        for (const MergeConflict &conflict : result.conflicts) {
            EXPECT_TRUE(conflict.marked) << c.what;
            EXPECT_TRUE(HasConflictMarkers(result.texts[conflict.id])) << c.what;
        }
    }
}

TEST(MergeTablesTest, MarksWithGitsLabelsAndMarkerSize)
{
    MergeLabels labels;
    labels.ours = "HEAD";
    labels.theirs = "feature";
    labels.markerSize = 9;
    MergeResult result = MergeTables({"a"}, {"b"}, {"c"}, labels);
    EXPECT_EQ(result.texts, Texts({"<<<<<<<<< HEAD\r\nb\r\n=========\r\nc\r\n>>>>>>>>> feature"}));
    EXPECT_TRUE(HasConflictMarkers(result.texts[0]));
}

// Both texts go in while the table still fits an ENG file with them: every
// text but the last must end below offset 65536.
TEST(MergeTablesTest, KeepsOursWhereBothTextsWouldNotFit)
{
    const std::string big(33000, 'x');
    Texts base = {"a", "b", big, "c", "d"};
    Texts ours = {"a1", "b1", big, "c1", "d1"};
    Texts theirs = {"a2", "b2", big + "y", "c2", "d2"};
    // Room for the first two conflicts' markers, not for that of the big
    // entry; the last entry may run past the limit.
    ours[2] = big + big.substr(0, 1000);
    MergeResult result = MergeTables(base, ours, theirs);
    ASSERT_EQ(ConflictIds(result), Ids({0, 1, 2, 3, 4}));
    EXPECT_EQ(result.texts[0], Both("a1", "a2"));
    EXPECT_EQ(result.texts[1], Both("b1", "b2"));
    EXPECT_FALSE(result.conflicts[2].marked);
    EXPECT_TRUE(result.texts[2] == ours[2]); // not shown: 34,000 bytes
    EXPECT_TRUE(result.conflicts[3].marked); // a small one after it still fits
    EXPECT_TRUE(result.conflicts[4].marked);
    EXPECT_EQ(result.texts[4], Both("d1", "d2"));
    size_t lastStart = 2 * result.texts.size();
    for (size_t k = 0; k + 1 < result.texts.size(); ++k)
        lastStart += result.texts[k].size() + 1;
    EXPECT_LE(lastStart, 65535u);
}

TEST(MergeTablesTest, FindsConflictMarkersOnlyWhereAllThreeStand)
{
    struct Case {
        const char *text;
        bool marked;
    };
    const Case cases[] = {
        {"<<<<<<< ours\r\na\r\n=======\r\nb\r\n>>>>>>> theirs", true},
        {"<<<<<<< ours\na\n=======\nb\n>>>>>>> theirs", true}, // bare line feeds, as an editor may leave them
        {"Before\r\n<<<<<<<\r\n=======\r\n>>>>>>>\r\nafter", true},
        {"<<<<<<<<<< x\r\n==========\r\n>>>>>>>>>> y", true},
        {"<<<<<<< ours\r\na\r\n=======\r\nb", false},        // no end marker
        {"<<<<<<< ours\r\na\r\nb\r\n>>>>>>> theirs", false}, // no separator
        {"<<<<<<<<< x\r\n=======\r\n>>>>>>> y", false},      // lengths that do not match
        {"a <<<<<<< b\r\n=======\r\n>>>>>>> theirs", false}, // not at a line's start
        {"<<<<<<<x\r\n=======\r\n>>>>>>> y", false},         // marker run into a word
        {"<<< ours\r\n===\r\n>>> theirs", false},            // shorter than git's least
        {"Press <<<<<<< to rewind", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasConflictMarkers(c.text), c.marked) << c.text;
}

} // namespace
