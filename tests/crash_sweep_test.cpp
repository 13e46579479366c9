// A save killed at any moment costs nothing: a child process saves and is
// ended with SIGKILL, no clean-up run, before, midway and after each file
// call of each road. Afterwards the file holds its old bytes or all the new
// ones, or (in place) a recovery copy beside it or in the state folder holds
// the old ones; a copy is never empty or short, and RecoveryCopiesOf names
// every copy there is, through the other name of the file too. The next save
// works, removes the temporary files of ours and keeps every recovery copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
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

// The in-place road takes a file with a second name, or a file in a folder
// that only grows, whose recovery copy goes to the state folder.
enum class Road { Replace, Create, InPlace, AppendOnly };

struct Tally {
    int kills = 0, old = 0, fresh = 0, absent = 0, recovered = 0, withCopy = 0, tornFoundThroughOther = 0;
};

const char *PointName(KillPoint point)
{
    switch (point) {
    case KillPoint::Before:
        return "before";
    case KillPoint::Midway:
        return "midway";
    case KillPoint::After:
        return "after";
    }
    return "?";
}

bool EndsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class CrashSweepTest : public ::testing::Test {
protected:
    void SetUp() override { EntryTable::Clear(); }
    void TearDown() override
    {
        layer::ClearFileFaults();
        EntryTable::Clear();
    }

    // The folder as the road starts: the file with its old bytes (or no
    // file), and an empty state folder. False when the folder cannot be
    // made append-only here.
    bool Reset(Road road)
    {
        appendOnly.reset();
        for (const std::string &name : dir.Names())
            std::remove(dir.File(name).c_str());
        // Gone, so that each save makes it again, as the first one does.
        for (const std::string &name : testfiles::NamesIn(stateFolder))
            std::remove((stateFolder + "/" + name).c_str());
        rmdir(stateFolder.c_str());
        if (road != Road::Create && !WriteBytes(path, kOld))
            return false;
        if (road == Road::InPlace && link(path.c_str(), other.c_str()) != 0)
            return false;
        if (road == Road::AppendOnly) {
            appendOnly.emplace(dir.Path());
            return appendOnly->Made();
        }
        return true;
    }

    // The names the folder holds when no file of ours is left.
    Texts Clean(Road road) const { return road == Road::InPlace ? Texts{"other.eng", "t.eng"} : Texts{"t.eng"}; }

    // Whether name is that of a recovery copy of the file in the state
    // folder: the file's path with each '/' as "%2F", then ".~", the time,
    // '-', 12 hex digits and ".recovery".
    bool IsStateCopyName(const std::string &name) const
    {
        std::string lead;
        for (char c : realDir + "/t.eng")
            lead += c == '/' ? std::string("%2F") : std::string(1, c);
        const std::string tail = ".recovery";
        if (name.size() != lead.size() + 2 + 16 + 1 + 12 + tail.size() || name.compare(0, lead.size(), lead) != 0 ||
            name.compare(lead.size(), 2, ".~") != 0 || !EndsWith(name, tail))
            return false;
        const std::string digits = name.substr(lead.size() + 2 + 17, 12);
        return digits.find_first_not_of("0123456789abcdef") == std::string::npos;
    }

    // Whether name is that of a recovery copy in the state folder of a file
    // with several names: "file-", its identity, then the copy's tail.
    static bool IsIdentityCopyName(const std::string &name)
    {
        return name.compare(0, 5, "file-") == 0 && EndsWith(name, ".recovery");
    }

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

    // Every recovery copy there is, beside the file and in the state folder,
    // by its whole path, sorted.
    Texts RecoveryCopies() const
    {
        Texts copies;
        for (const std::string &name : dir.Names()) {
            if (EndsWith(name, ".recovery"))
                copies.push_back(realDir + "/" + name);
        }
        for (const std::string &name : testfiles::NamesIn(stateFolder)) {
            if (EndsWith(name, ".recovery"))
                copies.push_back(stateFolder + "/" + name);
        }
        std::sort(copies.begin(), copies.end());
        return copies;
    }

    // The bytes of the one recovery copy, if there is one.
    std::optional<std::string> RecoveryCopy() const
    {
        const Texts copies = RecoveryCopies();
        if (copies.empty())
            return std::nullopt;
        EXPECT_EQ(copies.size(), 1u) << "one save makes one copy";
        return ReadBytes(copies[0]);
    }

    // What RecoveryCopiesOf gives for the file through one of its names,
    // sorted.
    static Texts Listed(const std::string &name)
    {
        Texts listed;
        for (const ::RecoveryCopy &copy : RecoveryCopiesOf(name.c_str()).copies)
            listed.push_back(copy.path);
        std::sort(listed.begin(), listed.end());
        return listed;
    }

    // The names in the folder after the next save: the clean ones and the
    // copies that were beside the file.
    Texts AfterNextSave(Road road, const Texts &copies) const
    {
        Texts names = Clean(road);
        for (const std::string &copy : copies) {
            if (copy.compare(0, realDir.size() + 1, realDir + "/") == 0)
                names.push_back(copy.substr(realDir.size() + 1));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string RealPath(const std::string &path)
    {
        char resolved[PATH_MAX];
        return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
    }

    testfiles::TempDir dir;
    const std::string realDir = RealPath(dir.Path());
    testfiles::TempDir stateHome;
    testfiles::ScopedEnv stateEnv{"XDG_STATE_HOME", stateHome.Path()};
    const std::string stateFolder = stateHome.File("Lexivane");
    // Made and taken away by Reset; gone before the folder is removed.
    std::optional<testfiles::ScopedAppendOnly> appendOnly;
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
        {"in place, folder only grows", Road::AppendOnly, kTexts},
    };
    for (const auto &[what, road, texts] : scenarios) {
        SCOPED_TRACE(what);
        const std::string fresh = EngBytes(texts);
        SetTable(texts);
        if (!Reset(road)) {
            ASSERT_EQ(road, Road::AppendOnly);
            std::printf("%s: not run, no append-only folder here (it needs the superuser)\n", what);
            continue;
        }
        layer::ClearFileFaults();
        ASSERT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
        const int calls = layer::FileCallsSoFar();
        layer::ClearFileFaults();

        std::map<KillPoint, Tally> tallies;
        for (int nth = 1; nth <= calls; ++nth) {
            for (KillPoint point : {KillPoint::Before, KillPoint::Midway, KillPoint::After}) {
                SCOPED_TRACE("call " + std::to_string(nth) + ", " + PointName(point));
                Tally &tally = tallies[point];
                ASSERT_TRUE(Reset(road));
                ASSERT_TRUE(SaveKilledAt(nth, point)) << "the child was not killed";
                ++tally.kills;
                const std::optional<std::string> bytes = ReadBytes(path);
                const Texts copies = RecoveryCopies();
                const std::optional<std::string> copy = RecoveryCopy();
                if (bytes == kOld) {
                    ++tally.old;
                } else if (bytes == fresh) {
                    ++tally.fresh;
                } else if (!bytes && road == Road::Create) {
                    ++tally.absent;
                } else {
                    EXPECT_TRUE(road == Road::InPlace || road == Road::AppendOnly)
                        << "only an in-place save can be cut short";
                    EXPECT_EQ(copy, kOld) << "a cut-short file has its old bytes in the recovery copy";
                    ++tally.recovered;
                }
                tally.withCopy += copies.empty() ? 0 : 1;
                if (road == Road::InPlace) {
                    EXPECT_EQ(ReadBytes(other), bytes) << "both names are one file";
                }
                if (copy) {
                    EXPECT_EQ(copy, kOld) << "a recovery copy is whole or absent";
                }
                // A file with one name keeps its copy beside it, or, in a folder
                // that only grows, in the state folder under its path; one with
                // two in the state folder under its identity.
                for (const std::string &name : testfiles::NamesIn(stateFolder)) {
                    if (EndsWith(name, ".recovery")) {
                        EXPECT_TRUE(road == Road::AppendOnly ? IsStateCopyName(name) : IsIdentityCopyName(name))
                            << name;
                        EXPECT_NE(road, Road::Replace) << name;
                    }
                }
                if (road == Road::AppendOnly || road == Road::InPlace) {
                    EXPECT_EQ(dir.Names(), Clean(road)) << "nothing of ours beside the file";
                }
                EXPECT_EQ(Listed(path), copies) << "Load names every recovery copy of the file";
                // Through the other name, a copy is found once the file may
                // be torn; before that, the file holds its old bytes.
                if (road == Road::InPlace && bytes != kOld) {
                    EXPECT_EQ(Listed(other), copies) << "through its other name too";
                }
                if (road == Road::InPlace && bytes != kOld && bytes != fresh)
                    ++tally.tornFoundThroughOther;

                ASSERT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved) << "the next save";
                EXPECT_EQ(ReadBytes(path), fresh);
                EXPECT_EQ(dir.Names(), AfterNextSave(road, copies))
                    << "a temporary file of ours stayed, or a recovery copy went";
                EXPECT_EQ(RecoveryCopies(), copies) << "every recovery copy stays";
                EXPECT_EQ(RecoveryCopy(), copy) << "and keeps its bytes";
            }
        }
        for (const auto &[point, tally] : tallies) {
            std::printf("%s, %s: %d calls, %d kills: %d old, %d new, %d no file yet, %d cut short with the old bytes "
                        "in the recovery copy (%d of them found through the other name); %d left a recovery copy\n",
                        what, PointName(point), calls, tally.kills, tally.old, tally.fresh, tally.absent,
                        tally.recovered, tally.tornFoundThroughOther, tally.withCopy);
            EXPECT_EQ(tally.kills, tally.old + tally.fresh + tally.absent + tally.recovered);
        }
    }
}

} // namespace
