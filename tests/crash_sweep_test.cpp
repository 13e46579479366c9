// A save killed at any moment costs nothing: a child process saves and is
// ended with SIGKILL, no clean-up run, before, midway and after each file
// call of each road. Afterwards the file holds its old bytes or all the new
// ones, or (in place) a recovery copy beside it holds the old ones; the next
// save works and leaves nothing of ours behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "editor_fixture.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "file_faults.h"
#include "test_files.h"

using layer::KillPoint;
using testentries::SetTable;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

enum class Road { Replace, Create, InPlace };

struct Tally {
    int kills = 0, old = 0, fresh = 0, absent = 0, recovered = 0;
};

class CrashSweepTest : public ::testing::Test {
protected:
    void SetUp() override { EntryTable::Clear(); }
    void TearDown() override
    {
        layer::ClearFileFaults();
        EntryTable::Clear();
    }

    void Reset(Road road)
    {
        for (const std::string &name : dir.Names())
            std::remove(dir.File(name).c_str());
        if (road != Road::Create) {
            ASSERT_TRUE(WriteBytes(path, kOld));
        }
        if (road == Road::InPlace) {
            ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        }
    }

    // The names the folder holds when no file of ours is left.
    Texts Clean(Road road) const { return road == Road::InPlace ? Texts{"other.eng", "t.eng"} : Texts{"t.eng"}; }

    // A save in a child that is killed at the nth file call; true when it died so.
    bool SaveKilledAt(int nth, KillPoint point)
    {
        fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            layer::ClearFileFaults();
            layer::KillAtFileCall(nth, point);
            SaveEngFile(path.c_str());
            _exit(0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // The bytes of the one recovery copy in the folder, if there is one.
    std::optional<std::string> RecoveryCopy() const
    {
        for (const std::string &name : dir.Names()) {
            if (name.size() > 9 && name.compare(name.size() - 9, 9, ".recovery") == 0)
                return ReadBytes(dir.File(name));
        }
        return std::nullopt;
    }

    testfiles::TempDir dir;
    testfiles::TempDir stateHome;
    testfiles::ScopedEnv stateEnv{"XDG_STATE_HOME", stateHome.Path()};
    const std::string path = dir.File("t.eng"), other = dir.File("other.eng");
    const std::string kOld = EngBytes({"old", "bytes", std::string(5000, 'o')});
    const Texts kTexts = {"new", "", "texts", std::string(9000, 'n')};
};

TEST_F(CrashSweepTest, AKillAtAnyFileCallLeavesTheOldOrTheNewBytes)
{
    struct Scenario {
        const char *what;
        Road road;
        Texts texts;
    };
    const Scenario scenarios[] = {
        {"replace", Road::Replace, kTexts},
        {"new file", Road::Create, kTexts},
        {"in place, longer", Road::InPlace, kTexts},
        {"in place, shorter", Road::InPlace, {"n"}},
    };
    for (const auto &[what, road, texts] : scenarios) {
        SCOPED_TRACE(what);
        const std::string fresh = EngBytes(texts);
        SetTable(texts);
        Reset(road);
        layer::ClearFileFaults();
        ASSERT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
        const int calls = layer::FileCallsSoFar();
        layer::ClearFileFaults();

        Tally tally;
        for (int nth = 1; nth <= calls; ++nth) {
            for (KillPoint point : {KillPoint::Before, KillPoint::Midway, KillPoint::After}) {
                SCOPED_TRACE("call " + std::to_string(nth) + ", point " + std::to_string(static_cast<int>(point)));
                Reset(road);
                ASSERT_TRUE(SaveKilledAt(nth, point)) << "the child was not killed";
                ++tally.kills;
                const std::optional<std::string> bytes = ReadBytes(path);
                const std::optional<std::string> copy = RecoveryCopy();
                if (bytes == kOld) {
                    ++tally.old;
                } else if (bytes == fresh) {
                    ++tally.fresh;
                } else if (!bytes && road == Road::Create) {
                    ++tally.absent;
                } else {
                    EXPECT_EQ(road, Road::InPlace) << "only an in-place save can be cut short";
                    EXPECT_EQ(copy, kOld) << "a cut-short file has its old bytes in the recovery copy";
                    ++tally.recovered;
                }
                if (road == Road::InPlace) {
                    EXPECT_EQ(ReadBytes(other), bytes) << "both names are one file";
                }
                EXPECT_EQ(testfiles::NamesIn(stateHome.File("Lexivane")), Texts{});

                ASSERT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved) << "the next save";
                EXPECT_EQ(ReadBytes(path), fresh);
                EXPECT_EQ(dir.Names(), Clean(road)) << "a leftover of ours stayed";
            }
        }
        std::printf("%s: %d calls, %d kills: %d old, %d new, %d no file yet, %d cut short with the old bytes in the "
                    "recovery copy\n",
                    what, calls, tally.kills, tally.old, tally.fresh, tally.absent, tally.recovered);
        EXPECT_EQ(tally.kills, tally.old + tally.fresh + tally.absent + tally.recovered);
    }
}

} // namespace
