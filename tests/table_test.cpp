/*
 * Checks the entry table through its static calls: clearing, appending, replacing, removing the
 * last entry, copying texts and growing. Because the table is reached only through static calls,
 * the fixture clears it before and after each test, so no test sees another's entries. SetTable
 * fills the whole table from strings, and Entries reads it back for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_helpers.h"
#include "entry_table.h"

using testentries::Entries;
using testentries::HeapText;
using testentries::SetTable;

namespace {

class EntryTableTest : public ::testing::Test {
protected:
    void SetUp() override { EntryTable::Clear(); }
    void TearDown() override { EntryTable::Clear(); }
};

TEST_F(EntryTableTest, ClearEmptiesAndAppendStartsAgainAtZero)
{
    // Clear is called on a table that is already empty and called twice in a row; each time the
    // count must be zero.
    EntryTable::Clear();
    EXPECT_EQ(EntryTable::Count(), 0u);

    SetTable({"a", "b", "c"});
    EntryTable::Clear();
    EXPECT_EQ(EntryTable::Count(), 0u);
    EntryTable::Clear();
    EXPECT_EQ(EntryTable::Count(), 0u);

    ASSERT_TRUE(EntryTable::Append(HeapText("first")));
    EXPECT_EQ(Entries(), std::vector<std::string>({"first"}));
}

TEST_F(EntryTableTest, ReplaceAndRemoveLastLeaveTheOtherEntries)
{
    SetTable({"zero", "one", "two", ""});
    EXPECT_EQ(EntryTable::Count(), 4u);
    EXPECT_STREQ(EntryTable::At(3), "");

    // Pointers are kept from before the change, so the test can show that Replace and RemoveLast
    // leave the other entries' texts at the same addresses.
    const char *before0 = EntryTable::At(0);
    const char *before2 = EntryTable::At(2);
    EntryTable::Replace(1, HeapText("ONE"));
    EXPECT_EQ(Entries(), std::vector<std::string>({"zero", "ONE", "two", ""}));
    EXPECT_EQ(EntryTable::At(0), before0);
    EXPECT_EQ(EntryTable::At(2), before2);

    EntryTable::RemoveLast();
    EXPECT_EQ(Entries(), std::vector<std::string>({"zero", "ONE", "two"}));
    EXPECT_EQ(EntryTable::At(2), before2);
    EntryTable::RemoveLast();
    EntryTable::RemoveLast();
    EntryTable::RemoveLast();
    // After removing down to nothing, Append must fill index 0 again.
    EXPECT_EQ(EntryTable::Count(), 0u);
    ASSERT_TRUE(EntryTable::Append(HeapText("again")));
    EXPECT_STREQ(EntryTable::At(0), "again");
}

// CopyText takes exactly the bytes it is given, whatever follows them, and
// ends the copy with a zero.
TEST_F(EntryTableTest, CopyTextTakesTheGivenBytesAndAddsTheZero)
{
    struct Case {
        const char *what;
        std::string bytes;
        size_t length;
        std::string copy;
    };
    // In "the bytes before a zero", the length of 2 stops right at the embedded zero; "nothing"
    // must still give a lone terminating zero.
    const Case cases[] = {
        {"nothing", "", 0, ""},
        {"a whole text", "abc", 3, "abc"},
        {"the start of a text", "abcdef", 2, "ab"},
        {"the bytes before a zero", std::string("ab\0cd", 5), 2, "ab"},
        {"high bytes", "\x80\xff\x01", 3, "\x80\xff\x01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char *copy = EntryTable::CopyText(c.bytes.data(), c.length);
        ASSERT_NE(copy, nullptr);
        // Reads length + 1 bytes so that the terminator is checked too; for example, "abcdef" with
        // 2 must give 'a', 'b', '\0'.
        EXPECT_EQ(std::string(copy, c.length + 1), c.copy + std::string(1, '\0'));
        ASSERT_TRUE(EntryTable::Append(copy));
        EXPECT_EQ(Entries().back(), c.copy);
    }
    // Each case appended one entry, so the count equals the five cases.
    EXPECT_EQ(EntryTable::Count(), std::size(cases));
}

// Many appends make the array grow several times; order and texts survive.
TEST_F(EntryTableTest, GrowingKeepsEveryEntryInOrder)
{
    std::vector<std::string> texts;
    // The texts "0" to "999" are all distinct, so any lost or reordered entry shows.
    for (int k = 0; k < 1000; ++k)
        texts.push_back(std::to_string(k));
    SetTable(texts);
    EXPECT_EQ(Entries(), texts);
}

} // namespace
