// Real files: a save through links, over a file with more names or another
// owner, or where no temporary file or replace can be made, keeps the file the
// path names and gives it the new bytes; what is not a regular file is
// neither read nor written, and never blocks.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "editor_fixture.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "file_faults.h"
#include "save_result_name.h"
#include "test_files.h"

using testentries::Entries;
using testentries::SetTable;
using testfiles::AsUnprivilegedUser;
using testfiles::kUnprivilegedId;
using testfiles::Lstat;
using testfiles::Privileged;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

const Texts kNewTexts = {"new", "", "texts \xe9"};
const std::string kOld = EngBytes({"old"});
const std::string kNew = EngBytes(kNewTexts);

std::string LinkText(const std::string &path)
{
    char buffer[4096];
    ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, static_cast<size_t>(length));
}

// Ends the test program if a load or save blocks.
class Deadline {
public:
    explicit Deadline(unsigned seconds) { alarm(seconds); }
    ~Deadline() { alarm(0); }
};

class SaveIdentityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EntryTable::Clear();
        layer::ClearFileFaults();
        SetTable(kNewTexts);
        // Reachable by the unprivileged user of the checks that need one.
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    }
    void TearDown() override
    {
        EntryTable::Clear();
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    testfiles::TempDir dir;
};

// Links, relative and absolute and in a chain, stay links; the file they
// lead to gets the bytes, and so do other names of one file.
TEST_F(SaveIdentityTest, LinksStayAndTheFileTheyNameGetsTheBytes)
{
    struct Link {
        std::string name, to; // to: a link's text, or "=" + the file it is another name of
    };
    struct Case {
        const char *what;
        std::vector<Link> links;
        std::string savedThrough;
    };
    const std::string abs = dir.Path() + "/";
    const Case cases[] = {
        {"relative link", {{"link.eng", "real/data.eng"}}, "link.eng"},
        {"absolute link", {{"link.eng", abs + "real/data.eng"}}, "link.eng"},
        {"chain of links",
         {{"top.eng", abs + "mid.eng"}, {"mid.eng", "real/c.eng"}, {"real/c.eng", "data.eng"}},
         "top.eng"},
        {"hard link, saved through the other name", {{"other.eng", "=real/data.eng"}}, "other.eng"},
        {"hard link, saved through the first name", {{"other.eng", "=real/data.eng"}}, "real/data.eng"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::TempDir root;
        ASSERT_EQ(mkdir(root.File("real").c_str(), 0755), 0);
        const std::string data = root.File("real/data.eng");
        ASSERT_TRUE(WriteBytes(data, kOld));
        for (const Link &link : c.links) {
            std::string to = link.to;
            if (to.compare(0, abs.size(), abs) == 0)
                to = root.Path() + "/" + to.substr(abs.size());
            if (to[0] == '=') {
                ASSERT_EQ(::link(root.File(to.substr(1)).c_str(), root.File(link.name).c_str()), 0);
            } else {
                ASSERT_EQ(symlink(to.c_str(), root.File(link.name).c_str()), 0);
            }
        }
        const Texts namesBefore = root.Names();

        EXPECT_EQ(SaveEngFile(root.File(c.savedThrough).c_str()), SaveResult::Saved);
        EXPECT_EQ(ReadBytes(data), kNew);
        for (const Link &link : c.links) {
            const std::string name = root.File(link.name);
            EXPECT_EQ(ReadBytes(name), kNew) << link.name;
            if (link.to[0] == '=') {
                EXPECT_EQ(Lstat(name).st_ino, Lstat(data).st_ino) << link.name << " is still the same file";
            } else {
                EXPECT_TRUE(S_ISLNK(Lstat(name).st_mode)) << link.name << " is still a link";
            }
        }
        EXPECT_EQ(root.Names(), namesBefore) << "no file added or taken away";
        ASSERT_TRUE(LoadEngFile(root.File(c.savedThrough).c_str()));
        EXPECT_EQ(Entries(), kNewTexts);
        SetTable(kNewTexts);
    }
}

// A plain file in a folder the user may write is replaced whole, through a
// temporary file, so that a crash leaves the old bytes or all the new ones.
TEST_F(SaveIdentityTest, APlainFileIsReplacedWholeByDefault)
{
    const std::string path = dir.File("t.eng");
    ASSERT_TRUE(WriteBytes(path, kOld));
    const ino_t before = Lstat(path).st_ino;
    EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
    EXPECT_EQ(ReadBytes(path), kNew);
    EXPECT_NE(Lstat(path).st_ino, before) << "a new file took the old one's place";
    EXPECT_EQ(dir.Names(), Texts{"t.eng"});
}

TEST_F(SaveIdentityTest, RootKeepsAnotherUsersOwnerGroupAndMode)
{
    if (!Privileged())
        GTEST_SKIP() << "only the superuser can give a file to another user";
    const std::string path = dir.File("t.eng");
    for (mode_t mode : {0640, 06750, 0604}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(WriteBytes(path, kOld));
        ASSERT_EQ(chown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        const ino_t before = Lstat(path).st_ino;
        EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
        const struct stat after = Lstat(path);
        EXPECT_EQ(after.st_uid, kUnprivilegedId);
        EXPECT_EQ(after.st_gid, kUnprivilegedId);
        EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << (after.st_mode & 07777);
        EXPECT_NE(after.st_ino, before) << "still replaced whole";
        EXPECT_EQ(ReadBytes(path), kNew);
        EXPECT_EQ(dir.Names(), Texts{"t.eng"});
    }
}

// Where a plain write works but no temporary file can be made or given the
// file's owner, the user's save writes in place: same file, same owner and
// mode, new bytes, nothing left beside it.
TEST_F(SaveIdentityTest, WherePlainWritesWorkTheUserCanSave)
{
    struct Case {
        const char *what;
        mode_t folderMode; // the folder is the superuser's when the tests run as root
        unsigned fileOwner, fileGroup;
        mode_t fileMode;
        bool needsRoot; // to give files to a user other than the one saving
    };
    const unsigned user = kUnprivilegedId, superuser = 0;
    const Case cases[] = {
        {"writable file in a folder the user cannot write", 0555, user, user, 0644, false},
        {"another user's writable file in a sticky folder", 01777, superuser, superuser, 0666, true},
        {"own file of a group the user is not in", 0777, user, superuser, 0664, true},
    };
    std::string notRun;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !Privileged()) {
            notRun += std::string(notRun.empty() ? "" : "; ") + c.what;
            continue;
        }
        testfiles::TempDir folder;
        const std::string path = folder.File("t.eng");
        ASSERT_TRUE(WriteBytes(path, kOld));
        if (Privileged()) {
            ASSERT_EQ(chown(path.c_str(), c.fileOwner, c.fileGroup), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod(folder.Path().c_str(), c.folderMode), 0);
        const struct stat before = Lstat(path);

        AsUnprivilegedUser([&] { EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved); });

        const struct stat after = Lstat(path);
        EXPECT_EQ(ReadBytes(path), kNew);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(folder.Names(), Texts{"t.eng"});
        chmod(folder.Path().c_str(), 0755);
    }
    if (!notRun.empty())
        GTEST_SKIP() << "not run, since only the superuser can give files to others: " << notRun;
}

// A file bind-mounted over another, as containers place files, cannot be
// replaced; the save writes into it, and the file behind the mount has the bytes.
TEST_F(SaveIdentityTest, ABindMountedFileIsWrittenInPlace)
{
    if (!Privileged())
        GTEST_SKIP() << "bind mounts need the superuser";
    const std::string source = dir.File("source.eng"), target = dir.File("target.eng");
    ASSERT_TRUE(WriteBytes(source, kOld));
    ASSERT_TRUE(WriteBytes(target, "mount point"));
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In a mount namespace of its own, so the mount goes with the child.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            _exit(77);
        EXPECT_EQ(SaveEngFile(target.c_str()), SaveResult::Saved);
        EXPECT_EQ(ReadBytes(target), kNew);
        EXPECT_EQ(layer::OpenFileHandles(), 0);
        fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no bind mount in a mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the output above";
    EXPECT_EQ(ReadBytes(source), kNew);
    EXPECT_EQ(ReadBytes(target), "mount point");
    EXPECT_EQ(dir.Names(), Texts({"source.eng", "target.eng"}));
}

// A leftover of another program, or a link that leads nowhere, at a temporary
// name is skipped and left as it is.
TEST_F(SaveIdentityTest, ALinkToNowhereAtATemporaryNameIsLeftAlone)
{
    const std::string path = dir.File("t.eng");
    ASSERT_TRUE(WriteBytes(path, kOld));
    ASSERT_EQ(symlink("nowhere", dir.File("t.eng.~0.tmp").c_str()), 0);
    ASSERT_EQ(symlink(path.c_str(), dir.File("t.eng.~1.tmp").c_str()), 0);
    EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
    EXPECT_EQ(ReadBytes(path), kNew);
    EXPECT_EQ(LinkText(dir.File("t.eng.~0.tmp")), "nowhere");
    EXPECT_EQ(LinkText(dir.File("t.eng.~1.tmp")), path);
    EXPECT_EQ(dir.Names(), Texts({"t.eng", "t.eng.~0.tmp", "t.eng.~1.tmp"}));
}

// A FIFO, a device, a socket and a folder are refused at once by Load ("not
// a file") and by Save, which leaves them as they are.
TEST_F(SaveIdentityTest, WhatIsNotARegularFileIsNeitherReadNorWritten)
{
    struct Node {
        std::string what, name;
        mode_t type;
    };
    std::vector<Node> nodes;
    ASSERT_EQ(mkfifo(dir.File("fifo.eng").c_str(), 0666), 0);
    nodes.push_back({"FIFO", "fifo.eng", S_IFIFO});
    if (mknod(dir.File("null.eng").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        nodes.push_back({"character device", "null.eng", S_IFCHR});
    } else {
        std::printf("no device node of our own here; a link to /dev/null instead\n");
    }
    ASSERT_EQ(symlink("/dev/null", dir.File("devnull.eng").c_str()), 0);
    nodes.push_back({"link to /dev/null", "devnull.eng", S_IFLNK});
    ASSERT_EQ(mkdir(dir.File("folder.eng").c_str(), 0755), 0);
    nodes.push_back({"folder", "folder.eng", S_IFDIR});
    int listener = testfiles::BindSocket(dir.File("socket.eng"));
    ASSERT_GE(listener, 0);
    nodes.push_back({"socket", "socket.eng", S_IFSOCK});
    const Texts names = dir.Names();

    for (const Node &node : nodes) {
        SCOPED_TRACE(node.what);
        const std::string path = dir.File(node.name);
        Deadline deadline(10);
        SetTable({"stale"});
        EXPECT_FALSE(LoadEngFile(path.c_str()));
        EXPECT_EQ(EntryTable::Count(), 0u);
        SetTable(kNewTexts);
        EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::CreateFailed);
        EXPECT_EQ(Lstat(path).st_mode & S_IFMT, node.type);
        EXPECT_EQ(dir.Names(), names);
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }
    close(listener);
}

} // namespace

// A file, or its folder, removed and made anew between Load and Save is
// never written over unasked, even where the new one gets the old inode
// number (as ext4 often gives it): its birth time and generation differ.
TEST_F(SaveIdentityTest, AFileOrFolderMadeAnewAfterLoadIsNeverWrittenOverUnasked)
{
    const int kRounds = 200;
    const std::string folder = dir.File("sub"), path = folder + "/t.eng";
    const std::string theirs = EngBytes({"someone else's"});
    struct Case {
        const char *what;
        bool folderToo;
        SaveResult expected;
    };
    const Case cases[] = {{"the file", false, SaveResult::FileChanged},
                          {"its folder", true, SaveResult::FolderChanged}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int reused = 0, silent = 0;
        for (int round = 0; round < kRounds; ++round) {
            ASSERT_EQ(testfiles::CommandOutput("rm -rf '" + folder + "' && mkdir '" + folder + "' && echo ok"), "ok\n");
            ASSERT_TRUE(WriteBytes(path, kOld));
            const struct stat before = Lstat(c.folderToo ? folder : path);
            ASSERT_TRUE(LoadEngFile(path.c_str()));
            if (c.folderToo) {
                ASSERT_EQ(testfiles::CommandOutput("rm -rf '" + folder + "' && mkdir '" + folder + "' && echo ok"),
                          "ok\n");
            } else {
                ASSERT_EQ(unlink(path.c_str()), 0);
            }
            ASSERT_TRUE(WriteBytes(path, theirs));
            const struct stat after = Lstat(c.folderToo ? folder : path);
            reused += after.st_dev == before.st_dev && after.st_ino == before.st_ino ? 1 : 0;
            SetTable(kNewTexts);
            const SaveResult result = SaveEngFile(path.c_str());
            silent += result == SaveResult::Saved ? 1 : 0;
            EXPECT_EQ(SaveResultName(result), SaveResultName(c.expected)) << "round " << round;
            EXPECT_EQ(ReadBytes(path), theirs) << "round " << round;
        }
        std::printf("%s made anew %d times: its inode number came back %d times, %d silent overwrites\n", c.what,
                    kRounds, reused, silent);
    }
}
