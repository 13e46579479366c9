// ENG files as bytes: what the reader makes of them and what the writer puts out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "file_faults.h"
#include "loaded_file.h"
#include "test_files.h"

using testentries::Entries;
using testentries::SetTable;
using testfiles::Bytes;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

class EngFileTest : public ::testing::Test {
protected:
    void SetUp() override { EntryTable::Clear(); }
    void TearDown() override
    {
        EntryTable::Clear();
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    bool Load(const std::string &bytes)
    {
        EXPECT_TRUE(WriteBytes(path, bytes));
        return LoadEngFile(path.c_str());
    }

    // Saves texts over path and gives the file's bytes.
    std::string Save(const Texts &texts)
    {
        SetTable(texts);
        EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
        EXPECT_EQ(Entries(), texts) << "the save changed the table";
        return ReadBytes(path).value_or("<no file>");
    }

    testfiles::TempDir dir;
    std::string path = dir.File("t.eng");
};

TEST_F(EngFileTest, ThreeEntriesMakeTheKnownTwelveBytes)
{
    std::string bytes = Save({"A", "", "BC"});
    EXPECT_EQ(bytes, Bytes({0x06, 0x00, 0x08, 0x00, 0x09, 0x00, 0x41, 0x00, 0x00, 0x42, 0x43, 0x00}));
    EXPECT_EQ(dir.Names(), Texts({"t.eng"}));
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    EXPECT_EQ(Entries(), Texts({"A", "", "BC"}));
}

TEST_F(EngFileTest, EmptyTableSavesAsZeroBytesAndLoadsBack)
{
    EXPECT_EQ(Save({}), "");
    SetTable({"stale"});
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    EXPECT_EQ(EntryTable::Count(), 0u);
}

struct LoadCase {
    const char *what;
    std::string bytes;
    bool ok;
    Texts entries; // when ok
};

// Each case is loaded after a good load, so a failure must also empty the table.
TEST_F(EngFileTest, ReadsOrRejectsEachByteLayout)
{
    const LoadCase cases[] = {
        {"zero bytes", "", true, {}},
        {"first offset 0", Bytes({0x00, 0x00, 0x41, 0x00}), true, {}},
        {"first offset 1", Bytes({0x01, 0x00}), true, {}},
        {"odd first offset 5: two entries, a gap byte",
         Bytes({0x05, 0x00, 0x07, 0x00, 0x58, 0x41, 0x00, 0x42, 0x43, 0x00}),
         true,
         {"A", "BC"}},
        {"descending offsets",
         Bytes({0x06, 0x00, 0x0A, 0x00, 0x08, 0x00, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00}),
         true,
         {"A", "C", "B"}},
        {"offset into the offset table", Bytes({0x04, 0x00, 0x00, 0x00, 0x41, 0x00}), true, {"A", "\x04"}},
        {"offset at a zero byte", Bytes({0x04, 0x00, 0x05, 0x00, 0x41, 0x00}), true, {"A", ""}},
        {"one byte", Bytes({0x00}), false, {}},
        {"one byte, odd", Bytes({0x05}), false, {}},
        {"offset table longer than the file", Bytes({0x06, 0x00, 0x41, 0x00}), false, {}},
        {"offset at the end", Bytes({0x04, 0x00, 0x04, 0x00}), false, {}},
        {"offset past the end", Bytes({0x04, 0x00, 0x30, 0x00, 0x41, 0x00}), false, {}},
        {"text without its zero", Bytes({0x02, 0x00, 0x41}), false, {}},
        {"later text without its zero", Bytes({0x04, 0x00, 0x06, 0x00, 0x41, 0x00, 0x42, 0x43}), false, {}},
    };
    const std::string good = Bytes({0x02, 0x00, 0x47, 0x00});
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(good));
        ASSERT_EQ(EntryTable::Count(), 1u);
        EXPECT_EQ(Load(c.bytes), c.ok);
        EXPECT_EQ(Entries(), c.entries);
    }
}

TEST_F(EngFileTest, MissingFileOrDirectoryFailsAndEmptiesTheTable)
{
    const std::string targets[] = {dir.File("absent.eng"), dir.Path()};
    for (const std::string &target : targets) {
        SetTable({"stale"});
        EXPECT_FALSE(LoadEngFile(target.c_str())) << target;
        EXPECT_EQ(EntryTable::Count(), 0u);
    }
}

TEST_F(EngFileTest, EqualOffsetsGiveIndependentEntriesSavedInFull)
{
    ASSERT_TRUE(Load(Bytes({0x04, 0x00, 0x04, 0x00, 0x41, 0x42, 0x00})));
    ASSERT_EQ(Entries(), Texts({"AB", "AB"}));
    EXPECT_NE(EntryTable::At(0), EntryTable::At(1));
    EXPECT_EQ(Save({"AB", "AB"}), Bytes({0x04, 0x00, 0x07, 0x00, 0x41, 0x42, 0x00, 0x41, 0x42, 0x00}));
}

TEST_F(EngFileTest, GapsAndSharedBytesSaveBackPacked)
{
    // Entry 1 is the tail of entry 0; bytes 6 and 12 belong to no entry.
    const std::string sparse =
        Bytes({0x07, 0x00, 0x09, 0x00, 0x0D, 0x00, 0x47, 0x41, 0x42, 0x43, 0x44, 0x00, 0x47, 0x45, 0x00});
    ASSERT_TRUE(Load(sparse));
    ASSERT_EQ(Entries(), Texts({"ABCD", "CD", "E"}));
    ASSERT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
    EXPECT_EQ(ReadBytes(path),
              Bytes({0x06, 0x00, 0x0B, 0x00, 0x0E, 0x00, 0x41, 0x42, 0x43, 0x44, 0x00, 0x43, 0x44, 0x00, 0x45, 0x00}));
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    EXPECT_EQ(Entries(), Texts({"ABCD", "CD", "E"}));
}

TEST_F(EngFileTest, EveryNonZeroByteValueRoundTrips)
{
    std::string all;
    for (int value = 1; value <= 255; ++value)
        all.push_back(static_cast<char>(value));
    const Texts texts = {all, "\xff", "\x80\x81"};
    const std::string expected =
        Bytes({0x06, 0x00, 0x06, 0x01, 0x08, 0x01}) + all + '\0' + "\xff" + '\0' + "\x80\x81" + '\0';
    EXPECT_EQ(Save(texts), expected);
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    EXPECT_EQ(Entries(), texts);
}

TEST_F(EngFileTest, SaveLoadSaveGivesTheSameBytes)
{
    const Texts texts = {"hello", "", "w\xf6rld\ttab\nline", std::string(300, 'x'), "?"};
    std::string first = Save(texts);
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    EXPECT_EQ(Entries(), texts);
    EXPECT_EQ(Save(Entries()), first);
}

// Offsets above 32767 are unsigned, and a text may run on past byte 65536.
TEST_F(EngFileTest, HighOffsetsAndTextsPastTheSixteenBitRange)
{
    std::string bytes(0x10100, 'g');
    bytes.replace(0, 9, Bytes({0x06, 0x00, 0x00, 0x80, 0xF0, 0xFF, 'l', 'o', 0x00}));
    bytes.replace(0x8000, 5, std::string("high") + '\0');
    bytes[0x10080] = '\0';
    const std::string across(0x10080 - 0xFFF0, 'g');
    ASSERT_TRUE(Load(bytes));
    ASSERT_EQ(Entries(), Texts({"lo", "high", across}));
    EXPECT_EQ(Save(Entries()),
              Bytes({0x06, 0x00, 0x09, 0x00, 0x0E, 0x00}) + "lo" + '\0' + "high" + '\0' + across + '\0');
}

// 1024 entries of one 65535-byte text copy exactly 64 MiB, which is allowed;
// one byte more, here an extra empty entry, is refused.
TEST_F(EngFileTest, CopiesOfSharedTextAreBounded)
{
    const std::string text(65535, 'T');
    std::string atBound;
    for (int k = 0; k < 1024; ++k)
        atBound += Bytes({0x00, 0x08}); // 2048, just past the table
    ASSERT_TRUE(Load(atBound + text + '\0'));
    ASSERT_EQ(EntryTable::Count(), 1024u);
    EXPECT_EQ(EntryTable::At(1023), text);

    std::string over = Bytes({0x02, 0x08}); // 2050: the empty text
    for (int k = 1; k < 1025; ++k)
        over += Bytes({0x03, 0x08}); // 2051
    EXPECT_FALSE(Load(over + '\0' + text + '\0'));
    EXPECT_EQ(EntryTable::Count(), 0u);
}

// Only a load that succeeded leaves its file remembered for the save.
TEST_F(EngFileTest, OnlyASuccessfulLoadRemembersItsFile)
{
    const std::string good = Bytes({0x02, 0x00, 0x47, 0x00});
    // No bytes: the file is removed.
    const std::pair<const char *, std::optional<std::string>> failures[] = {
        {"malformed", Bytes({0x00})},
        {"missing", std::nullopt},
    };
    for (const auto &[what, bytes] : failures) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Load(good));
        const LoadedFile *loaded = LoadedFileFor(path.c_str());
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(loaded->known);
        if (bytes)
            ASSERT_TRUE(WriteBytes(path, *bytes));
        else
            std::remove(path.c_str());
        EXPECT_FALSE(LoadEngFile(path.c_str()));
        EXPECT_EQ(LoadedFileFor(path.c_str()), nullptr);
    }
}

// A file of `size` bytes that starts with `head` and is a hole (zero bytes on
// no disk blocks) from there on.
bool WriteSparse(const std::string &path, const std::string &head, uint64_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool ok = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
              ftruncate(fd, static_cast<off_t>(size)) == 0;
    return close(fd) == 0 && ok;
}

struct LargeCase {
    const char *what;
    std::string head;
    uint64_t size;
    bool ok;
    Texts entries; // when ok
};

// Files whose entries end early load however large they are, a hole's first
// byte ending a text; a text that runs to the end without its zero is still
// refused. Each case is loaded after a good load.
TEST_F(EngFileTest, LargeFilesLoadAsFarAsTheirEntriesReach)
{
    const uint64_t k4GiB = 4ULL << 30;
    const std::string filler(0xFFFF - 8, 'f'); // bytes 8..65534
    const std::string runsOn(200000, 'x');     // from 65535, past 65536
    const std::string unended(3 << 20, 'u');   // no zero in three steps of reading
    const std::string across = std::string(15, 'f') + runsOn;
    const LargeCase cases[] = {
        {"4 GiB and 6 bytes, no entries", Bytes({0x00, 0x00, 0x41, 0x42}), k4GiB + 6, true, {}},
        {"4 GiB and 6 bytes, two entries, the second ended by the hole",
         Bytes({0x04, 0x00, 0x06, 0x00, 0x41, 0x00, 0x42, 0x43}),
         k4GiB + 6,
         true,
         {"A", "BC"}},
        {"an offset into the hole", Bytes({0x04, 0x00, 0x00, 0x80, 0x41, 0x00}), k4GiB, true, {"A", ""}},
        {"a text at 65535 runs past 65536 into the hole, another into it",
         Bytes({0x06, 0x00, 0xFF, 0xFF, 0xF0, 0xFF, 0x41, 0x00}) + filler + runsOn,
         k4GiB + 1,
         true,
         {"A", runsOn, across}},
        {"an empty text at 65535, at the end of the first read",
         Bytes({0x04, 0x00, 0xFF, 0xFF, 0x41, 0x00, 0x66, 0x66}) + filler + '\0' + "tail",
         1 << 20,
         true,
         {"A", ""}},
        {"one text at 65535 ends at 65536",
         Bytes({0x04, 0x00, 0xFF, 0xFF, 0x41, 0x00, 0x66, 0x66}) + filler + "y",
         8ULL << 30,
         true,
         {"A", "y"}},
        {"the last text has no zero before the end",
         Bytes({0x04, 0x00, 0xFF, 0xFF, 0x41, 0x00, 0x66, 0x66}) + filler + unended,
         0xFFFF + unended.size(), // no hole
         false,
         {}},
    };
    const std::string good = Bytes({0x02, 0x00, 0x47, 0x00});
    for (const LargeCase &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(good));
        ASSERT_EQ(EntryTable::Count(), 1u);
        ASSERT_TRUE(WriteSparse(path, c.head, c.size));
        EXPECT_EQ(LoadEngFile(path.c_str()), c.ok);
        EXPECT_EQ(Entries(), c.entries);
    }
}

// A text past the first read is read in steps; whichever of them fails or
// comes up short, the load fails with an empty table and nothing left open.
TEST_F(EngFileTest, EachFailingReadPastTheFirstFailsTheLoad)
{
    const std::string runsOn(300000, 'x');
    const std::string head = Bytes({0x04, 0x00, 0xFF, 0xFF, 0x41, 0x00}) + std::string(0xFFFF - 6, 'f') + runsOn;
    ASSERT_TRUE(WriteSparse(path, head, 4ULL << 30));
    layer::ClearFileFaults();
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    ASSERT_EQ(Entries(), Texts({"A", runsOn}));
    const int reads = layer::FileOpCalls(layer::FileOp::Read);
    EXPECT_GE(reads, 3) << "the text should take more than one step";
    for (int nth = 1; nth <= reads; ++nth) {
        for (bool shortRead : {false, true}) {
            SCOPED_TRACE(std::string(shortRead ? "short read #" : "failed read #") + std::to_string(nth));
            SetTable({"stale"});
            layer::ClearFileFaults();
            layer::FailFileOp(layer::FileOp::Read, nth, shortRead);
            EXPECT_FALSE(LoadEngFile(path.c_str()));
            EXPECT_EQ(EntryTable::Count(), 0u);
            EXPECT_EQ(layer::OpenFileHandles(), 0);
        }
    }
    layer::ClearFileFaults();
}

} // namespace
