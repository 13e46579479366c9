// Running out of memory at each allocation of a load, a save and an append.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc_faults.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "eng_packer.h"
#include "entry_table.h"
#include "file_faults.h"
#include "test_files.h"

using layer::FileOp;
using testentries::Entries;
using testentries::HeapText;
using testentries::SetTable;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

class AllocFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EntryTable::Clear();
        layer::ClearFileFaults();
        allocfaults::ClearAllocationFaults();
        for (int k = 0; k < 40; ++k) // enough for the table to grow twice
            texts.push_back("entry " + std::to_string(k));
    }
    void TearDown() override
    {
        allocfaults::ClearAllocationFaults();
        EntryTable::Clear();
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    testfiles::TempDir dir;
    std::string path = dir.File("t.eng");
    Texts texts;
};

TEST_F(AllocFaultTest, LoadFailsWithAnEmptyTableAtEveryAllocation)
{
    SetTable(texts);
    ASSERT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
    int points = 0;
    for (int nth = 1;; ++nth) {
        SetTable({"stale"});
        allocfaults::FailAllocation(nth);
        bool loaded = LoadEngFile(path.c_str());
        bool fired = allocfaults::AllocationFaultFired();
        allocfaults::ClearAllocationFaults();
        if (!fired) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(Entries(), texts);
            break;
        }
        ++points;
        EXPECT_FALSE(loaded) << "allocation " << nth;
        EXPECT_EQ(EntryTable::Count(), 0u) << "allocation " << nth;
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }
    // At least the image, 40 copies and the table's array three times.
    EXPECT_GE(points, 44);
}

TEST_F(AllocFaultTest, SaveWithoutMemoryTouchesNothing)
{
    const std::string old = "untouched";
    SetTable(texts);
    ASSERT_TRUE(WriteBytes(path, old));
    allocfaults::FailAllocation(1);
    EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::NoMemory);
    EXPECT_EQ(layer::FileOpCalls(FileOp::Create), 0);
    EXPECT_EQ(ReadBytes(path), old);

    // Later allocations belong to the file functions; each failure still
    // leaves the target whole and no temporary file. One that fails only the
    // clean-up after the save leaves the new bytes.
    for (int nth = 2;; ++nth) {
        ASSERT_TRUE(WriteBytes(path, old));
        allocfaults::FailAllocation(nth);
        SaveResult result = SaveEngFile(path.c_str());
        bool fired = allocfaults::AllocationFaultFired();
        allocfaults::ClearAllocationFaults();
        if (!fired) {
            EXPECT_EQ(result, SaveResult::Saved);
            break;
        }
        EXPECT_EQ(ReadBytes(path), result == SaveResult::Saved ? engtest::PackEng(texts).value() : old)
            << "allocation " << nth;
        EXPECT_EQ(dir.Names(), Texts({"t.eng"}));
    }
    EXPECT_EQ(Entries(), texts);
}

TEST_F(AllocFaultTest, TooLargeIsFoundBeforeAnyAllocation)
{
    SetTable({std::string(70000, 'a'), "b"});
    allocfaults::ClearAllocationFaults();
    EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::TooLarge);
    EXPECT_EQ(allocfaults::AllocationCalls(), 0);
}

// An append that cannot grow the table frees its text (the leak checker of
// the sanitizer build would see it otherwise) and changes nothing.
TEST_F(AllocFaultTest, AppendThatCannotGrowFreesTheText)
{
    Texts sixteen(texts.begin(), texts.begin() + 16);
    SetTable(sixteen);
    char *text = HeapText("lost");
    allocfaults::FailAllocation(1);
    EXPECT_FALSE(EntryTable::Append(text));
    EXPECT_TRUE(allocfaults::AllocationFaultFired());
    EXPECT_EQ(Entries(), sixteen);
    EXPECT_TRUE(EntryTable::Append(HeapText("kept")));
    EXPECT_EQ(EntryTable::Count(), 17u);
}

} // namespace
