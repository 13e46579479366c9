// Save writes to the file that Load read: nothing swapped in between sends it
// elsewhere, a file replaced meanwhile is written only after the user agrees,
// the new file keeps every access rule and attribute of the old one, and a
// file-size limit fails the save instead of ending the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "editor_fixture.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "save_result_name.h"
#include "test_files.h"

using testentries::Entries;
using testentries::SetTable;
using testfiles::Lstat;
using testfiles::Privileged;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

const Texts kNewTexts = {"new", "", "texts"};
const std::string kOld = EngBytes({"old"});
const std::string kNew = EngBytes(kNewTexts);
const std::string kTheirs = EngBytes({"theirs"});

std::string Acl(const std::string &path)
{
    return testfiles::CommandOutput("getfacl -p --omit-header '" + path + "' 2>&1");
}

class SaveRedirectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EntryTable::Clear();
        ASSERT_EQ(mkdir(dir.File("real").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0755), 0);
        ASSERT_TRUE(WriteBytes(victim, kOld));
    }
    void TearDown() override { EntryTable::Clear(); }

    // Loads the file at path (old bytes) and puts the new texts in the table.
    void LoadThenEdit()
    {
        ASSERT_TRUE(WriteBytes(path, kOld));
        ASSERT_TRUE(LoadEngFile(path.c_str()));
        SetTable(kNewTexts);
    }

    testfiles::TempDir dir;
    const std::string path = dir.File("real/data.eng");
    const std::string victim = dir.File("elsewhere/data.eng");
};

// Between Load and Save someone changes what stands at the loaded place.
// Save refuses until told to write over whatever is there; then it writes at
// the loaded place and never through a link. A folder changed on the way is
// told apart from a changed file; told to go on, the save writes into a
// folder that now stands at the path, but never through a link there.
TEST_F(SaveRedirectTest, WhatWasSwappedInAfterLoadIsNeverWrittenThrough)
{
    struct Case {
        const char *what;
        std::function<void()> change;
        const char *refused; // the result without leave to write over
        const char *afterYes;
        bool writtenAfterYes; // at the loaded place
    };
    const std::string real = dir.File("real");
    const Case cases[] = {
        {"a link swapped in for the loaded file",
         [&] { ASSERT_EQ(unlink(path.c_str()) == 0 && symlink(victim.c_str(), path.c_str()) == 0, true); },
         "FileChanged", "Saved", true},
        {"the file replaced by another program",
         [&] {
             ASSERT_TRUE(WriteBytes(path + ".theirs", kTheirs));
             ASSERT_EQ(rename((path + ".theirs").c_str(), path.c_str()), 0);
         },
         "FileChanged", "Saved", true},
        {"the file removed", [&] { ASSERT_EQ(unlink(path.c_str()), 0); }, "FileChanged", "Saved", true},
        {"its folder swapped for a link to another",
         [&] {
             ASSERT_EQ(rename(real.c_str(), (real + ".moved").c_str()), 0);
             ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), real.c_str()), 0);
         },
         "FolderChanged", "CreateFailed", false},
        {"its folder swapped for another folder",
         [&] {
             ASSERT_EQ(rename(real.c_str(), (real + ".moved").c_str()), 0);
             ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
         },
         "FolderChanged", "Saved", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoadThenEdit();
        c.change();
        const std::optional<std::string> there = ReadBytes(path);
        const Texts names = testfiles::NamesIn(real);

        EXPECT_EQ(SaveResultName(SaveEngFile(path.c_str())), c.refused);
        EXPECT_EQ(ReadBytes(path), there) << "nothing written";
        EXPECT_EQ(testfiles::NamesIn(real), names) << "nothing made";
        EXPECT_EQ(ReadBytes(victim), kOld);
        EXPECT_EQ(SaveResultName(SaveEngFile(path.c_str(), SaveOver::WhateverIsThere)), c.afterYes);
        EXPECT_EQ(ReadBytes(victim), kOld) << "the file elsewhere is untouched";
        EXPECT_EQ(testfiles::NamesIn(dir.File("elsewhere")), Texts{"data.eng"});
        if (c.writtenAfterYes) {
            EXPECT_EQ(ReadBytes(path), kNew);
            EXPECT_TRUE(S_ISREG(Lstat(path).st_mode)) << "a file of its own, not a link";
            EXPECT_EQ(SaveResultName(SaveEngFile(path.c_str())), "Saved")
                << "the file written is the one Save knows now";
        }
        // Back to the first layout.
        if (Lstat(real + ".moved").st_mode != 0) {
            std::filesystem::remove_all(real);
            ASSERT_EQ(rename((real + ".moved").c_str(), real.c_str()), 0);
        }
        ASSERT_TRUE(WriteBytes(victim, kOld));
        ASSERT_EQ(testfiles::NamesIn(real), Texts{"data.eng"});
    }
}

// What is not a redirect: the same file rewritten in place by another
// program, saves one after another, and a link the user loaded through that
// now leads elsewhere (Save writes where Load read).
TEST_F(SaveRedirectTest, TheLoadedFileStaysTheOneSaveWrites)
{
    LoadThenEdit();
    ASSERT_TRUE(WriteBytes(path, kTheirs)); // same file, new bytes
    EXPECT_EQ(SaveResultName(SaveEngFile(path.c_str())), "Saved");
    EXPECT_EQ(SaveResultName(SaveEngFile(path.c_str())), "Saved")
        << "after the replace, the new file is the loaded one";
    EXPECT_EQ(ReadBytes(path), kNew);

    const std::string link = dir.File("link.eng");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteBytes(path, kOld));
    ASSERT_TRUE(LoadEngFile(link.c_str()));
    SetTable(kNewTexts);
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(SaveResultName(SaveEngFile(link.c_str())), "Saved");
    EXPECT_EQ(ReadBytes(path), kNew);
    EXPECT_EQ(ReadBytes(victim), kOld);
}

// The editor names the file and asks, No by default; No writes nothing.
TEST_F(EditorTest, SaveAsksBeforeWritingOverAFileReplacedSinceLoad)
{
    const std::string path = Load(EngBytes({"loaded"}));
    ui.PickRow(IDC_ENTRY_LIST, 0);
    ui.SetText(IDC_ENTRY_TEXT, "edited");
    ui.Click(IDC_SET);
    const std::string theirs = EngBytes({"theirs"});
    ASSERT_TRUE(testfiles::WriteBytes(path + ".new", theirs));
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);

    ui.Click(IDC_SAVE); // unanswered: Enter takes the default
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(LastBox().text, path + "\n\nis not the file that was loaded: it has been replaced or removed "
                                     "since.\n\nSave here anyway?");
    EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    EXPECT_EQ(LastBox().answer, IDNO);
    EXPECT_EQ(testfiles::ReadBytes(path), theirs);

    ui.AnswerMessageBox(IDNO);
    ui.Click(IDC_SAVE);
    EXPECT_EQ(BoxCount(), 2u) << "nothing more after No";
    EXPECT_EQ(testfiles::ReadBytes(path), theirs);

    ui.AnswerMessageBox(IDYES);
    ui.Click(IDC_SAVE);
    ASSERT_EQ(BoxCount(), 4u);
    EXPECT_EQ(LastBox().text, "File was successfully saved");
    EXPECT_EQ(testfiles::ReadBytes(path), EngBytes({"edited"}));
    ui.Click(IDC_SAVE);
    EXPECT_EQ(LastBox().text, "File was successfully saved") << "no question once it is the file saved";
    EXPECT_EQ(BoxCount(), 5u);
}

// Each way, a save past the file-size limit fails and keeps the old bytes;
// the program goes on.
TEST_F(SaveRedirectTest, AFileSizeLimitFailsTheSaveAndKeepsTheFile)
{
    for (bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "replace");
        ASSERT_TRUE(WriteBytes(path, kOld));
        const std::string other = dir.File("real/other.eng");
        if (secondName) {
            ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        }
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            struct rlimit limit = {4096, 4096};
            SetTable({std::string(8000, 'n')});
            bool ok = setrlimit(RLIMIT_FSIZE, &limit) == 0 && SaveEngFile(path.c_str()) == SaveResult::WriteFailed;
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail as a write error";
        EXPECT_EQ(ReadBytes(path), kOld);
        EXPECT_EQ(testfiles::NamesIn(dir.File("real")),
                  secondName ? Texts({"data.eng", "other.eng"}) : Texts({"data.eng"}));
        std::remove(other.c_str());
    }
}

// On the default way, the new file takes the old one's place with its
// owner, group, mode, ACL and extended attributes; where one of them cannot
// be given, the save writes in place.
TEST_F(SaveRedirectTest, TheNewFileHasEveryAccessRuleAndAttributeOfTheOld)
{
    if (!Privileged())
        GTEST_SKIP() << "the cases give files to other users and groups, which needs the superuser";
    if (system("command -v setfacl >/dev/null") != 0)
        GTEST_SKIP() << "setfacl is not installed";
    struct Case {
        const char *what;
        std::string prepare; // a shell command; {F} is the file, {D} its folder
        bool inPlace;
        bool asUser; // saved by the unprivileged user
    };
    const Case cases[] = {
        {"ACL with a mask", "chgrp 1 {F} && chmod 0640 {F} && setfacl -m u:2:rw {F}", false, false},
        {"a folder's default ACL, a file without ACL", "chmod 0600 {F} && setfacl -d -m u:2:r {D}", false, false},
        {"user attributes", "setfattr -n user.note -v kept {F} && setfattr -n user.empty {F}", false, false},
        {"setgid of another group", "chgrp 1 {F} && chmod 02750 {F}", false, false},
        {"an attribute the user may not give",
         "chown 65534:65534 {F} && chmod 0644 {F} && chmod 0777 {D} && "
         "setfattr -n security.capability -v 0x0000000200000000000000000000000000000000 {F}",
         true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::TempDir folder;
        const std::string file = folder.File("t.eng");
        ASSERT_TRUE(WriteBytes(file, kOld));
        std::string command = c.prepare;
        for (size_t at; (at = command.find("{F}")) != std::string::npos;)
            command.replace(at, 3, file);
        for (size_t at; (at = command.find("{D}")) != std::string::npos;)
            command.replace(at, 3, folder.Path());
        ASSERT_EQ(system(command.c_str()), 0) << command;
        const struct stat before = Lstat(file);
        const std::string acl = Acl(file);
        const std::string attributes =
            testfiles::CommandOutput("getfattr -d -m - --absolute-names '" + file + "' 2>/dev/null");

        SetTable(kNewTexts);
        auto save = [&] { EXPECT_EQ(SaveResultName(SaveEngFile(file.c_str())), "Saved"); };
        if (c.asUser)
            testfiles::AsUnprivilegedUser(save);
        else
            save();

        const struct stat after = Lstat(file);
        EXPECT_EQ(ReadBytes(file), kNew);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode) << std::oct << after.st_mode;
        EXPECT_EQ(Acl(file), acl);
        // A write clears a file's capabilities, by the kernel's rule.
        if (!c.inPlace) {
            EXPECT_EQ(testfiles::CommandOutput("getfattr -d -m - --absolute-names '" + file + "' 2>/dev/null"),
                      attributes);
        }
        EXPECT_EQ(folder.Names(), Texts{"t.eng"});
    }
}

} // namespace
