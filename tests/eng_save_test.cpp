// Saving: the 16-bit limits, the target's permission bits, and that a failed
// save leaves the target as it was and no temporary file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "editor_fixture.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "file_faults.h"
#include "test_files.h"

using layer::FileOp;
using testentries::Entries;
using testentries::SetTable;
using testfiles::Bytes;
using testfiles::Permissions;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

ino_t Inode(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

const std::string kOld = std::string("\x02\x00", 2) + "old" + '\0';
const Texts kNewTexts = {"new", "", "texts"};

class EngSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EntryTable::Clear();
        layer::ClearFileFaults();
        SetTable(kNewTexts);
    }
    void TearDown() override
    {
        layer::ClearFileFaults();
        EntryTable::Clear();
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    SaveResult Save() { return SaveEngFile(path.c_str()); }

    // The target holds the old bytes and is alone in the directory.
    void ExpectUntouched()
    {
        EXPECT_EQ(ReadBytes(path), kOld);
        EXPECT_EQ(dir.Names(), Texts({"t.eng"}));
    }

    testfiles::TempDir dir;
    std::string path = dir.File("t.eng");
};

TEST_F(EngSaveTest, OffsetsUpTo65535AreWrittenAndLongLastTextsAllowed)
{
    const std::string first(65530, 'a');
    const std::string last(100000, 'z');
    SetTable({first, last}); // offsets 4 and 65535
    ASSERT_EQ(Save(), SaveResult::Saved);
    EXPECT_EQ(ReadBytes(path), Bytes({0x04, 0x00, 0xFF, 0xFF}) + first + '\0' + last + '\0');
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    EXPECT_EQ(Entries(), Texts({first, last}));
}

TEST_F(EngSaveTest, TablesBeyondSixteenBitOffsetsTouchNothing)
{
    std::vector<Texts> tables = {
        {std::string(65531, 'a'), "b"}, // second offset 65536
        {std::string(70000, 'a'), "b"},
        Texts(32768, ""), // the offset table alone is 65536 bytes
        Texts(21846, ""), // last offset 65537
    };
    for (const Texts &texts : tables) {
        SetTable(texts);
        std::remove(path.c_str());
        EXPECT_EQ(Save(), SaveResult::TooLarge) << texts.size() << " entries";
        EXPECT_EQ(dir.Names(), Texts()) << "nothing may be created";
        ASSERT_TRUE(WriteBytes(path, kOld));
        EXPECT_EQ(Save(), SaveResult::TooLarge);
        ExpectUntouched();
        EXPECT_EQ(EntryTable::Count(), texts.size());
    }
    SetTable(Texts(21845, "")); // last offset 65534
    EXPECT_EQ(Save(), SaveResult::Saved);
}

TEST_F(EngSaveTest, KeepsTheTargetsPermissionBits)
{
    testfiles::ScopedUmask mask(022);
    for (int mode : {0640, 0606, 0600}) {
        ASSERT_TRUE(WriteBytes(path, kOld));
        ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
        EXPECT_EQ(Save(), SaveResult::Saved);
        EXPECT_EQ(Permissions(path), mode) << std::oct << mode;
    }
    std::remove(path.c_str());
    EXPECT_EQ(Save(), SaveResult::Saved);
    EXPECT_EQ(Permissions(path), 0644) << "a new file has the default bits";
    EXPECT_EQ(dir.Names(), Texts({"t.eng"}));
}

// A read-only file is written by the superuser and keeps its bits; that
// anyone else cannot write it is checked below.
TEST_F(EngSaveTest, TheSuperuserSavesAReadOnlyFileAndKeepsItsBits)
{
    if (!testfiles::Privileged())
        GTEST_SKIP() << "only the superuser may write a read-only file";
    ASSERT_TRUE(WriteBytes(path, kOld));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(Save(), SaveResult::Saved);
    EXPECT_EQ(ReadBytes(path), EngBytes(kNewTexts));
    EXPECT_EQ(Permissions(path), 0444);
}

TEST_F(EngSaveTest, TargetThatCannotBeOpenedForWritingStaysAsItWas)
{
    ASSERT_TRUE(WriteBytes(path, kOld));
    layer::FailFileOp(FileOp::Create, 1); // the target's own open
    EXPECT_EQ(Save(), SaveResult::CreateFailed);
    ExpectUntouched();

    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    testfiles::AsUnprivilegedUser([&] {
        EXPECT_EQ(Save(), SaveResult::CreateFailed);
        ExpectUntouched();
    });

    std::remove(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_EQ(Save(), SaveResult::CreateFailed);
    EXPECT_EQ(Permissions(path), 0755);
    EXPECT_EQ(dir.Names(), Texts({"t.eng"}));
}

TEST_F(EngSaveTest, ATemporaryFileThatFailsToOpenIsCreateFailed)
{
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "existing target" : "new target");
        std::remove(path.c_str());
        if (targetExists) {
            ASSERT_TRUE(WriteBytes(path, kOld));
        }
        layer::FailFileOp(FileOp::Create, 2); // the first temporary name
        EXPECT_EQ(Save(), SaveResult::CreateFailed);
        if (targetExists) {
            ExpectUntouched();
        } else {
            EXPECT_EQ(dir.Names(), Texts());
        }
    }
}

// A temporary file that an interrupted save left is removed by the next
// save that succeeds; files of others, even named like ours, are left alone,
// and no number of them changes the road the save takes.
TEST_F(EngSaveTest, LeftoversOfOurOwnSavesGoAndOthersStay)
{
    ASSERT_TRUE(WriteBytes(path, kOld));
    layer::FailFileOp(FileOp::Write, 1);
    layer::FailFileOp(FileOp::Delete, 1); // the clean-up fails: a leftover stays
    EXPECT_EQ(Save(), SaveResult::WriteFailed);
    EXPECT_EQ(ReadBytes(path), kOld);
    const Texts names = dir.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(std::regex_match(names[1], std::regex(R"(t\.eng\.~[0-9a-f]{12}\.tmp)"))) << names[1];

    const Texts others = {"t.eng.~0.tmp",
                          "t.eng.~99.tmp",
                          "t.eng.~0123456789ab.tmp.keep",
                          "u.eng.~0123456789ab.tmp",
                          "t.eng.~0123456789AB.tmp",
                          "t.eng.~0123456789ab.tmp2"};
    for (const std::string &name : others)
        ASSERT_TRUE(WriteBytes(dir.File(name), "theirs"));
    for (int number = 100; number < 200; ++number)
        ASSERT_TRUE(WriteBytes(dir.File("t.eng.~" + std::to_string(number) + ".tmp"), "x"));
    ASSERT_EQ(symlink(path.c_str(), dir.File("t.eng.~00000000000a.tmp").c_str()), 0);
    const ino_t before = Inode(path);
    EXPECT_EQ(Save(), SaveResult::Saved);
    EXPECT_NE(Inode(path), before) << "replaced whole, not written in place";
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    EXPECT_EQ(Entries(), kNewTexts);
    const Texts after = dir.Names();
    EXPECT_EQ(after.size(), 1 + others.size() + 100 + 1) << "only our leftover went";
    EXPECT_EQ(std::count(after.begin(), after.end(), names[1]), 0);
    for (const std::string &name : others)
        EXPECT_EQ(ReadBytes(dir.File(name)), "theirs") << name;
    struct stat st;
    EXPECT_EQ(lstat(dir.File("t.eng.~00000000000a.tmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "a link named like ours is not ours";
}

struct WriteFault {
    const char *what;
    FileOp op;
    bool shortTransfer;
};

TEST_F(EngSaveTest, FailureWhileWritingLeavesTheTargetAsItWas)
{
    const WriteFault faults[] = {
        {"write fails half-way", FileOp::Write, false},
        {"short write", FileOp::Write, true},
        {"flush fails", FileOp::Flush, false},
    };
    for (const WriteFault &fault : faults) {
        for (bool targetExists : {true, false}) {
            SCOPED_TRACE(std::string(fault.what) + (targetExists ? ", existing target" : ", new target"));
            std::remove(path.c_str());
            if (targetExists) {
                ASSERT_TRUE(WriteBytes(path, kOld));
            }
            layer::ClearFileFaults();
            layer::FailFileOp(fault.op, 1, fault.shortTransfer);
            EXPECT_EQ(Save(), SaveResult::WriteFailed);
            if (targetExists) {
                ExpectUntouched();
            } else {
                EXPECT_EQ(dir.Names(), Texts());
            }
            EXPECT_EQ(layer::OpenFileHandles(), 0);
            EXPECT_EQ(Entries(), kNewTexts);
        }
    }
    std::remove(path.c_str());
    layer::FailFileOp(FileOp::Move, 1);
    EXPECT_EQ(Save(), SaveResult::WriteFailed);
    EXPECT_EQ(dir.Names(), Texts());
}

// A save also closes handles of its own that wrote nothing (its folder's, a
// look at what stands at the path): of all its closes, the failing close of
// the file it wrote fails the save, and no failing close loses the target.
TEST_F(EngSaveTest, AFailingCloseOfTheWrittenFileFailsTheSave)
{
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "existing target" : "new target");
        auto reset = [&] {
            std::remove(path.c_str());
            if (targetExists) {
                ASSERT_TRUE(WriteBytes(path, kOld));
            }
        };
        reset();
        layer::ClearFileFaults();
        ASSERT_EQ(Save(), SaveResult::Saved);
        const int closes = layer::FileOpCalls(FileOp::Close);
        int failed = 0;
        for (int nth = 1; nth <= closes; ++nth) {
            SCOPED_TRACE("close #" + std::to_string(nth));
            reset();
            layer::ClearFileFaults();
            layer::FailFileOp(FileOp::Close, nth);
            const SaveResult result = Save();
            layer::ClearFileFaults();
            if (result == SaveResult::Saved) {
                EXPECT_EQ(ReadBytes(path), EngBytes(kNewTexts));
                EXPECT_EQ(dir.Names(), Texts({"t.eng"}));
            } else {
                EXPECT_EQ(result, SaveResult::WriteFailed);
                ++failed;
                if (targetExists) {
                    ExpectUntouched();
                } else {
                    EXPECT_EQ(dir.Names(), Texts());
                }
            }
            EXPECT_EQ(layer::OpenFileHandles(), 0);
        }
        EXPECT_GE(failed, 1) << "no failing close failed the save";
    }
}

// A replace that the system refuses (as over a bind mount) leaves the target
// as it was, and the save writes into it instead.
TEST_F(EngSaveTest, RefusedReplaceWritesInPlace)
{
    ASSERT_TRUE(WriteBytes(path, kOld));
    const ino_t before = Inode(path);
    layer::FailFileOp(FileOp::Replace, 1);
    EXPECT_EQ(Save(), SaveResult::Saved);
    EXPECT_EQ(ReadBytes(path), EngBytes(kNewTexts));
    EXPECT_EQ(Inode(path), before);
    EXPECT_EQ(dir.Names(), Texts({"t.eng"}));
}

// A temporary name must fit in MAX_PATH bytes with its zero: a 241-byte path
// leaves room for ".~" and 12 digits and ".tmp", a longer one does not, and is written in place
// (or, for a new file, created directly) up to the 259 bytes a path may have.
TEST_F(EngSaveTest, PathsWithoutRoomForATemporaryNameAreStillSaved)
{
    ASSERT_LT(dir.Path().size(), 200u);
    std::string sub = dir.File(std::string(230 - dir.Path().size() - 1, 'd'));
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    const std::string fits = sub + "/" + std::string(241 - sub.size() - 1, 'f');
    ASSERT_EQ(fits.size(), 241u);
    for (size_t length : {241, 242, 259}) {
        const std::string name = fits + std::string(length - fits.size(), 'g');
        SCOPED_TRACE(length);
        ASSERT_TRUE(WriteBytes(name, kOld));
        const ino_t before = Inode(name);
        EXPECT_EQ(SaveEngFile(name.c_str()), SaveResult::Saved);
        EXPECT_EQ(ReadBytes(name), EngBytes(kNewTexts));
        EXPECT_EQ(Inode(name) == before, length > 241) << "replaced whole only when a temporary name fits";
        std::remove(name.c_str());
        EXPECT_EQ(SaveEngFile(name.c_str()), SaveResult::Saved) << "a new file";
        EXPECT_EQ(ReadBytes(name), EngBytes(kNewTexts));
        std::remove(name.c_str());
    }
}

struct LoadFault {
    const char *what;
    FileOp op;
    bool shortTransfer;
};

TEST_F(EngSaveTest, LoadFailuresOfTheFileFunctionsEmptyTheTable)
{
    ASSERT_EQ(Save(), SaveResult::Saved);
    const LoadFault faults[] = {
        {"open fails", FileOp::Create, false},
        {"size unknown", FileOp::Size, false},
        {"read fails", FileOp::Read, false},
        {"short read", FileOp::Read, true},
    };
    for (const LoadFault &fault : faults) {
        SCOPED_TRACE(fault.what);
        ASSERT_TRUE(LoadEngFile(path.c_str()));
        layer::ClearFileFaults();
        layer::FailFileOp(fault.op, 1, fault.shortTransfer);
        EXPECT_FALSE(LoadEngFile(path.c_str()));
        EXPECT_EQ(EntryTable::Count(), 0u);
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }
}

} // namespace
