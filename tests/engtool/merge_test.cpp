// The three-way merge by entry ID that engtool merge makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng_merge.h"

using Texts = std::vector<std::string>;
using Ids = std::vector<size_t>;

namespace {

TEST(MergeTablesTest, TakesEachSidesChangesAndKeepsOursOnAConflict)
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
         {"a", "ours", "C"},
         {1}},
        {"appended on one side", {"a"}, {"a"}, {"a", "new", "newer"}, {"a", "new", "newer"}, {}},
        {"appended on ours, changed on theirs", {"a"}, {"a", "new"}, {"A"}, {"A", "new"}, {}},
        {"appended differently on both sides",
         {"a"},
         {"a", "ours"},
         {"a", "theirs", "more"},
         {"a", "ours", "more"},
         {1}},
        {"the last entry removed on one side", {"a", "b"}, {"a"}, {"a", "b"}, {"a"}, {}},
        {"removed on ours, changed on theirs", {"a", "b"}, {"a"}, {"a", "B"}, {"a"}, {1}},
        {"removed on ours while theirs appended after it", {"a", "b"}, {"a"}, {"a", "b", "c"}, {"a", "b", "c"}, {1}},
        {"all empty", {}, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        MergeResult result = MergeTables(c.base, c.ours, c.theirs);
        EXPECT_EQ(result.texts, c.merged) << c.what;
        EXPECT_EQ(result.conflicts, c.conflicts) << c.what;
    }
}

} // namespace
