// What a save leaves and keeps around the file: of the names that look like
// ours it removes only our own temporary files, never a recovery copy nor
// anything that is not a plain file of the saving user; the file keeps its
// inode flags on both roads; a recovery copy goes to the state folder only
// when that folder is the user's own and private; and a folder that only
// grows collects nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <linux/fs.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "editor_fixture.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "file_faults.h"
#include "save_result_name.h"
#include "test_files.h"

using testentries::SetTable;
using testfiles::kUnprivilegedId;
using testfiles::Lstat;
using testfiles::Privileged;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

const Texts kNewTexts = {"new", "", "texts"};
const std::string kOld = EngBytes({"old", "bytes"});
const std::string kNew = EngBytes(kNewTexts);

// The default road for a file with one name, and the one for a file with a
// second name.
enum class Road { Replace, InPlace };

const char *RoadName(Road road)
{
    return road == Road::Replace ? "replace" : "in place";
}

std::string LinkText(const std::string &path)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, static_cast<size_t>(length));
}

std::string RealPath(const std::string &path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// The name of a recovery copy of the file at finalPath in the state folder:
// the path with '%' as "%25" and each '/' as "%2F", then the copy's own tail.
std::string StateCopyName(const std::string &finalPath, const std::string &tail)
{
    std::string name;
    for (char c : finalPath)
        name += c == '%' ? std::string("%25") : c == '/' ? std::string("%2F") : std::string(1, c);
    return name + tail;
}

// The same as earlier versions named it: each '/' as '%'.
std::string LegacyStateCopyName(const std::string &finalPath, const std::string &digits)
{
    std::string name = finalPath;
    std::replace(name.begin(), name.end(), '/', '%');
    return name + ".~" + digits + ".recovery";
}

// The paths of the copies RecoveryCopiesOf names, in its order.
Texts CopyPaths(const RecoveryCopies &found)
{
    Texts paths;
    for (const RecoveryCopy &copy : found.copies)
        paths.push_back(copy.path);
    return paths;
}

// Ends the test program if a save blocks.
class Deadline {
public:
    explicit Deadline(unsigned seconds) { alarm(seconds); }
    ~Deadline() { alarm(0); }
};

class SaveLeftoversTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EntryTable::Clear();
        layer::ClearFileFaults();
        SetTable(kNewTexts);
    }
    void TearDown() override
    {
        EntryTable::Clear();
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    // The file with its old bytes, alone in the folder but for its second
    // name on the in-place road.
    void Prepare(Road road)
    {
        for (const std::string &name : dir.Names())
            std::remove(dir.File(name).c_str());
        ASSERT_TRUE(WriteBytes(path, kOld));
        if (road == Road::InPlace) {
            ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        }
    }

    // Saves and checks that the road was the one expected: a new file on the
    // replace road, the same one in place.
    void SaveOn(Road road)
    {
        const ino_t before = Lstat(path).st_ino;
        EXPECT_EQ(SaveResultName(SaveEngFile(path.c_str())), "Saved");
        EXPECT_EQ(ReadBytes(path), kNew);
        EXPECT_EQ(Lstat(path).st_ino == before, road == Road::InPlace) << RoadName(road);
    }

    testfiles::TempDir dir;
    testfiles::TempDir stateHome;
    testfiles::ScopedEnv stateEnv{"XDG_STATE_HOME", stateHome.Path()};
    const std::string path = dir.File("t.eng"), other = dir.File("other.eng");
};

// Names of the very form our temporary files have, taken by what is not a
// plain file of the saving user, stay as they are, and so does a recovery
// copy; only our own temporary file goes. The look-alikes change no road.
TEST_F(SaveLeftoversTest, OnlyOurOwnTemporaryFileGoes)
{
    struct LookAlike {
        const char *what;
        std::string name;
        std::function<bool(const std::string &)> make;
        const char *bytes; // a plain file's, made when there is no make
        bool needsRoot;    // to give the file to another user
        bool goes;
    };
    int socketFd = -1;
    const LookAlike lookAlikes[] = {
        {"FIFO", "t.eng.~000000000001.tmp", [](const std::string &at) { return mkfifo(at.c_str(), 0600) == 0; },
         nullptr, false, false},
        {"socket", "t.eng.~000000000002.tmp",
         [&](const std::string &at) { return (socketFd = testfiles::BindSocket(at)) >= 0; }, nullptr, false, false},
        {"link to the file", "t.eng.~000000000003.tmp",
         [&](const std::string &at) { return symlink(path.c_str(), at.c_str()) == 0; }, nullptr, false, false},
        {"link to nowhere", "t.eng.~000000000004.tmp",
         [](const std::string &at) { return symlink("nowhere", at.c_str()) == 0; }, nullptr, false, false},
        {"folder", "t.eng.~000000000005.tmp", [](const std::string &at) { return mkdir(at.c_str(), 0700) == 0; },
         nullptr, false, false},
        {"another user's file", "t.eng.~000000000006.tmp",
         [](const std::string &at) {
             return WriteBytes(at, "theirs") && chown(at.c_str(), kUnprivilegedId, kUnprivilegedId) == 0;
         },
         "theirs", true, false},
        {"our own recovery copy", "t.eng.~000000000007.recovery", nullptr, "a copy", false, false},
        {"our own temporary file", "t.eng.~000000000008.tmp", nullptr, "ours", false, true},
    };
    std::string notRun;
    for (Road road : {Road::Replace, Road::InPlace}) {
        SCOPED_TRACE(RoadName(road));
        Prepare(road);
        struct stat before[std::size(lookAlikes)];
        for (size_t k = 0; k < std::size(lookAlikes); ++k) {
            const LookAlike &l = lookAlikes[k];
            if (l.needsRoot && !Privileged()) {
                if (road == Road::Replace)
                    notRun += std::string(notRun.empty() ? "" : "; ") + l.what;
                continue;
            }
            ASSERT_TRUE(l.make ? l.make(dir.File(l.name)) : WriteBytes(dir.File(l.name), l.bytes)) << l.what;
            before[k] = Lstat(dir.File(l.name));
        }
        {
            Deadline deadline(20);
            SaveOn(road);
        }
        for (size_t k = 0; k < std::size(lookAlikes); ++k) {
            const LookAlike &l = lookAlikes[k];
            if (l.needsRoot && !Privileged())
                continue;
            SCOPED_TRACE(l.what);
            const std::string at = dir.File(l.name);
            const struct stat after = Lstat(at);
            if (l.goes) {
                EXPECT_EQ(after.st_mode, 0u) << "a leftover of ours stayed";
                continue;
            }
            if (after.st_mode == 0) {
                ADD_FAILURE() << "removed";
                continue;
            }
            EXPECT_EQ(after.st_mode, before[k].st_mode) << "another kind of node";
            EXPECT_EQ(after.st_ino, before[k].st_ino);
            EXPECT_EQ(after.st_uid, before[k].st_uid);
            if (l.bytes != nullptr) {
                EXPECT_EQ(ReadBytes(at), std::string(l.bytes));
            } else if (S_ISLNK(after.st_mode)) {
                EXPECT_NE(LinkText(at), "");
            }
        }
        if (socketFd >= 0)
            close(socketFd);
        socketFd = -1;
    }
    if (!notRun.empty())
        GTEST_SKIP() << "not run, since only the superuser can give files to others: " << notRun;
}

// The inode flags that the file system lets the owner set (no dump, no
// access times, compression) stay with the file on both roads. A flag the
// file system refuses is left out.
TEST_F(SaveLeftoversTest, TheFilesInodeFlagsStayOnBothRoads)
{
    struct Flag {
        const char *what;
        unsigned bit;
    };
    const Flag flags[] = {
        {"no dump (+d)", FS_NODUMP_FL},
        {"no access times (+A)", FS_NOATIME_FL},
        {"compressed (+c)", FS_COMPR_FL},
    };
    std::string refused;
    int tried = 0;
    for (Road road : {Road::Replace, Road::InPlace}) {
        for (const Flag &flag : flags) {
            SCOPED_TRACE(std::string(RoadName(road)) + ", " + flag.what);
            Prepare(road);
            const std::optional<unsigned> plain = testfiles::InodeFlags(path);
            if (!plain)
                GTEST_SKIP() << "no inode flags on this file system";
            if (!testfiles::SetInodeFlags(path, *plain | flag.bit) ||
                (testfiles::InodeFlags(path).value_or(0) & flag.bit) == 0) {
                if (road == Road::Replace)
                    refused += std::string(refused.empty() ? "" : "; ") + flag.what;
                continue;
            }
            ++tried;
            SaveOn(road);
            const std::optional<unsigned> after = testfiles::InodeFlags(path);
            ASSERT_TRUE(after);
            EXPECT_EQ(*after, *plain | flag.bit)
                << std::hex << "flags 0x" << *after << ", not 0x" << (*plain | flag.bit);
            EXPECT_EQ(dir.Names(), road == Road::InPlace ? Texts({"other.eng", "t.eng"}) : Texts{"t.eng"});
        }
    }
    if (!refused.empty())
        std::printf("flags the file system refuses, not checked: %s\n", refused.c_str());
    if (tried == 0)
        GTEST_SKIP() << "the file system refuses every flag";
}

// A state folder that is not the user's own private folder (a link, another
// user's, one that others may write) gets no recovery copy, nor does the
// folder a link there leads to. Where the copy cannot go beside the file
// either (its folder only grows, or, for anyone but the superuser, is
// read-only), the save writes nothing; a missing state folder is made
// private, and a private one is used and left empty.
TEST_F(SaveLeftoversTest, OnlyAPrivateStateFolderOfTheUserTakesACopy)
{
    struct Case {
        const char *what;
        std::function<void(const std::string &state, const std::string &elsewhere)> make;
        bool usable;
        bool needsRoot = false; // to give the folder to another user
    };
    const Case cases[] = {
        {"missing", [](const std::string &, const std::string &) {}, true},
        {"the user's, private",
         [](const std::string &state, const std::string &) { ASSERT_EQ(mkdir(state.c_str(), 0700), 0); }, true},
        {"a link to a private folder of the user",
         [](const std::string &state, const std::string &elsewhere) {
             ASSERT_EQ(symlink(elsewhere.c_str(), state.c_str()), 0);
         },
         false},
        {"another user's",
         [](const std::string &state, const std::string &) {
             ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
             ASSERT_EQ(chown(state.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
         },
         false, true},
        {"the user's, anyone may write it (0777)",
         [](const std::string &state, const std::string &) {
             ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
             ASSERT_EQ(chmod(state.c_str(), 0777), 0);
         },
         false},
        {"the user's, its group may write it (0770)",
         [](const std::string &state, const std::string &) {
             ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
             ASSERT_EQ(chmod(state.c_str(), 0770), 0);
         },
         false},
    };
    std::string notRun;
    for (Road road : {Road::Replace, Road::InPlace}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(RoadName(road)) + ", state folder " + c.what);
            if (c.needsRoot && !Privileged()) {
                if (road == Road::Replace)
                    notRun += std::string(notRun.empty() ? "" : "; ") + c.what;
                continue;
            }
            testfiles::TempDir folder, home, elsewhere;
            testfiles::ScopedEnv env("XDG_STATE_HOME", home.Path());
            const std::string file = folder.File("t.eng"), state = home.File("Lexivane");
            ASSERT_EQ(chmod(elsewhere.Path().c_str(), 0700), 0);
            ASSERT_TRUE(WriteBytes(file, kOld));
            if (road == Road::InPlace) {
                ASSERT_EQ(link(file.c_str(), folder.File("other.eng").c_str()), 0);
            }
            c.make(state, elsewhere.Path());
            const struct stat stateBefore = Lstat(state);
            const Texts names = folder.Names();
            const ino_t before = Lstat(file).st_ino;
            // Permissions do not stop the superuser; a folder that only grows does.
            std::optional<testfiles::ScopedAppendOnly> appendOnly;
            if (Privileged()) {
                appendOnly.emplace(folder.Path());
                if (!appendOnly->Made())
                    GTEST_SKIP() << "no append-only folders on this file system";
            } else {
                ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
            }

            const SaveResult result = SaveEngFile(file.c_str());
            const Texts namesAfter = folder.Names();
            appendOnly.reset();
            chmod(folder.Path().c_str(), 0700);

            EXPECT_EQ(SaveResultName(result), c.usable ? "Saved" : "NoRecoveryCopy");
            EXPECT_EQ(ReadBytes(file), c.usable ? kNew : kOld);
            EXPECT_EQ(Lstat(file).st_ino, before) << "written in place, if at all";
            EXPECT_EQ(namesAfter, names) << "nothing made beside the file";
            EXPECT_EQ(testfiles::NamesIn(elsewhere.Path()), Texts{}) << "nothing through the link";
            if (c.usable) {
                EXPECT_TRUE(S_ISDIR(Lstat(state).st_mode));
                EXPECT_EQ(testfiles::Permissions(state), 0700);
            } else {
                EXPECT_EQ(Lstat(state).st_mode, stateBefore.st_mode) << "the state folder is as it was";
                EXPECT_EQ(Lstat(state).st_uid, stateBefore.st_uid);
            }
            if (S_ISDIR(Lstat(state).st_mode)) {
                EXPECT_EQ(testfiles::NamesIn(state), Texts{}) << "no copy stayed in the state folder";
            }
            EXPECT_EQ(home.Names(), Texts{"Lexivane"});
        }
    }
    if (!notRun.empty())
        GTEST_SKIP() << "not run, since only the superuser can give folders to others: " << notRun;
}

// A folder that only grows (chattr +a) is seen before anything is made in
// it: each save writes in place with its copy in the state folder, so that
// after three saves the folder still holds the file alone.
TEST_F(SaveLeftoversTest, AFolderThatOnlyGrowsHoldsOnlyTheFileAfterThreeSaves)
{
    if (!Privileged())
        GTEST_SKIP() << "only the superuser can make a folder append-only";
    ASSERT_TRUE(WriteBytes(path, kOld));
    const ino_t before = Lstat(path).st_ino;
    testfiles::ScopedAppendOnly appendOnly(dir.Path());
    if (!appendOnly.Made())
        GTEST_SKIP() << "no append-only folders on this file system";
    const std::vector<Texts> tables = {{"first"}, {"second", "save", std::string(3000, 's')}, {"3"}};
    for (size_t k = 0; k < tables.size(); ++k) {
        SCOPED_TRACE("save " + std::to_string(k + 1));
        SetTable(tables[k]);
        EXPECT_EQ(SaveResultName(SaveEngFile(path.c_str())), "Saved");
        EXPECT_EQ(ReadBytes(path), EngBytes(tables[k]));
        EXPECT_EQ(Lstat(path).st_ino, before) << "written in place";
        EXPECT_EQ(dir.Names(), Texts{"t.eng"});
        EXPECT_EQ(testfiles::NamesIn(stateHome.File("Lexivane")), Texts{}) << "the copy went with its save";
    }
}

// Load finds the recovery copies of the file, beside it and in the state
// folder, by their exact names, newest first, with the time their names carry
// and their sizes; what is no regular file of the user's at such a name is
// only counted. The next save keeps every one of them.
TEST_F(SaveLeftoversTest, RecoveryCopiesAreFoundCheckedAndKept)
{
    ASSERT_TRUE(WriteBytes(path, kOld));
    const std::string finalPath = RealPath(path), folder = RealPath(dir.Path());
    const std::string state = stateHome.File("Lexivane");
    ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
    struct Planted {
        std::string where; // the folder
        std::string name;
        const char *made; // as listed; null: not listed
    };
    const Planted planted[] = {
        {folder, "t.eng.~20261213T171502Z-0123456789ab.recovery", "2026-12-13 17:15:02 UTC"},
        {folder, "t.eng.~20251101T000000Z-00000000000a.recovery", "2025-11-01 00:00:00 UTC"},
        {folder, "t.eng.~0123456789ab.recovery", ""}, // an earlier version's: no time
        {state, StateCopyName(finalPath, ".~20261213T171503Z-00000000000f.recovery"), "2026-12-13 17:15:03 UTC"},
        {state, LegacyStateCopyName(finalPath, "00000000000e"), ""},
        {folder, "t.eng.~0123456789AB.recovery", nullptr},
        {folder, "t.eng.~0123456789a.recovery", nullptr},
        {folder, "t.eng.~2026121T171502Z-0123456789ab.recovery", nullptr},
        {folder, "u.eng.~0123456789ab.recovery", nullptr},
        {folder, "t.eng.~0123456789ab.recovery.keep", nullptr},
        {state, "t.eng.~00000000000e.recovery", nullptr},
        {state, StateCopyName(folder + "/u.eng", ".~20261213T171502Z-00000000000d.recovery"), nullptr},
        {state, LegacyStateCopyName(finalPath, "20261213T171502Z-00000000000e"), nullptr},
    };
    for (const Planted &one : planted)
        ASSERT_TRUE(WriteBytes(one.where + "/" + one.name, "copy " + one.name));
    // Not regular files of the user's, at copies' names: never listed, only counted.
    const std::string notFiles[] = {"t.eng.~20261213T171504Z-000000000001.recovery",
                                    "t.eng.~20261213T171504Z-000000000002.recovery",
                                    "t.eng.~20261213T171504Z-000000000003.recovery"};
    ASSERT_EQ(mkfifo(dir.File(notFiles[0]).c_str(), 0600), 0);
    ASSERT_EQ(symlink("t.eng", dir.File(notFiles[1]).c_str()), 0);
    ASSERT_EQ(mkdir(dir.File(notFiles[2]).c_str(), 0700), 0);
    size_t others = 3;
    if (Privileged()) {
        const std::string theirs = dir.File("t.eng.~20261213T171505Z-000000000004.recovery");
        ASSERT_TRUE(WriteBytes(theirs, "another user's"));
        ASSERT_EQ(chown(theirs.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
        ++others;
    }
    const std::string temporary = dir.File("t.eng.~0123456789ab.tmp");
    ASSERT_TRUE(WriteBytes(temporary, "ours"));
    const std::string link = dir.File("link.eng");
    ASSERT_EQ(symlink("t.eng", link.c_str()), 0);

    // Newest first: the copy in the state folder, the two beside, then those
    // whose names carry no time.
    const Texts expectedOrder = {planted[3].where + "/" + planted[3].name, folder + "/" + planted[0].name,
                                 folder + "/" + planted[1].name};
    for (const std::string &through : {path, link}) {
        SCOPED_TRACE(through);
        const RecoveryCopies found = RecoveryCopiesOf(through.c_str());
        EXPECT_EQ(found.othersFiles, others);
        Texts listed = CopyPaths(found);
        ASSERT_EQ(listed.size(), 5u);
        EXPECT_EQ(Texts(listed.begin(), listed.begin() + 3), expectedOrder);
        for (const RecoveryCopy &copy : found.copies) {
            const Planted *one = nullptr;
            for (const Planted &p : planted)
                if (p.where + "/" + p.name == copy.path)
                    one = &p;
            ASSERT_NE(one, nullptr) << copy.path;
            ASSERT_NE(one->made, nullptr) << copy.path << " is no copy of the file";
            EXPECT_EQ(copy.made, one->made);
            EXPECT_EQ(copy.size, ("copy " + one->name).size());
        }
    }
    EXPECT_EQ(RecoveryCopiesOf(dir.File("missing.eng").c_str()).copies.size(), 0u);

    const Texts stateNames = testfiles::NamesIn(state);
    ASSERT_TRUE(LoadEngFile(path.c_str()));
    SetTable(kNewTexts);
    SaveOn(Road::Replace);
    EXPECT_EQ(Lstat(temporary).st_mode, 0u) << "our temporary file went";
    for (const Planted &one : planted)
        EXPECT_EQ(ReadBytes(one.where + "/" + one.name), "copy " + one.name);
    EXPECT_EQ(testfiles::NamesIn(state), stateNames);
    EXPECT_EQ(RecoveryCopiesOf(path.c_str()).copies.size(), 5u) << "still there for the next load";
}

// The state folder's names tell every path from every other: '%' in a path
// is escaped, so a/b and a%b never share a copy.
TEST_F(SaveLeftoversTest, AStateCopyBelongsToOnePathOnly)
{
    const std::string state = stateHome.File("Lexivane");
    ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
    const std::string folder = RealPath(dir.Path());
    const Texts paths = {folder + "/a/b/f.eng", folder + "/a%b/f.eng", folder + "/a%2Fb/f.eng",
                         folder + "/a%25b/f.eng"};
    for (const std::string &file : paths) {
        ASSERT_EQ(testfiles::CommandOutput("mkdir -p '" + file.substr(0, file.rfind('/')) + "' && echo ok"), "ok\n");
        ASSERT_TRUE(WriteBytes(file, kOld));
    }
    const std::string tail = ".~20261213T171502Z-0123456789ab.recovery";
    for (const std::string &owner : paths) {
        SCOPED_TRACE(owner);
        const std::string copy = state + "/" + StateCopyName(owner, tail);
        ASSERT_TRUE(WriteBytes(copy, kOld));
        for (const std::string &file : paths)
            EXPECT_EQ(CopyPaths(RecoveryCopiesOf(file.c_str())), file == owner ? Texts{copy} : Texts{}) << file;
        ASSERT_EQ(std::remove(copy.c_str()), 0);
    }
}

// Three in-place saves in a row that each fail half-way and cannot write the
// old bytes back leave three whole copies, of the bytes before each save,
// listed newest first through either name, each with its time and size.
TEST_F(SaveLeftoversTest, CopiesOfSeveralCutShortSavesAreListedNewestFirst)
{
    Prepare(Road::InPlace);
    Texts before;
    for (int save = 0; save < 3; ++save) {
        before.push_back(*ReadBytes(path));
        SetTable({"save " + std::to_string(save), std::string(3000 + 1000 * save, 'x')});
        layer::ClearFileFaults();
        // The overwrite's write stops half-way, and so does the write of the
        // old bytes back.
        layer::FailFileOp(layer::FileOp::Write, 2);
        layer::FailFileOp(layer::FileOp::Seek, 3);
        EXPECT_EQ(SaveResultName(SaveEngFile(path.c_str())), "WriteFailed") << save;
        layer::ClearFileFaults();
        EXPECT_NE(ReadBytes(path), before.back()) << "the file is torn";
    }
    for (const std::string &through : {path, other}) {
        SCOPED_TRACE(through);
        const RecoveryCopies found = RecoveryCopiesOf(through.c_str());
        ASSERT_EQ(found.copies.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const RecoveryCopy &copy = found.copies[k];
            EXPECT_EQ(ReadBytes(copy.path), before[2 - k]) << "newest first";
            EXPECT_EQ(copy.size, before[2 - k].size());
            EXPECT_EQ(copy.made.size(), std::string("2026-12-13 17:15:02 UTC").size()) << copy.made;
        }
    }
}

} // namespace
