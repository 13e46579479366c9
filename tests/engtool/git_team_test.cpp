// engtool for a team in git, the built program with git as the outside
// client: git-setup in a fresh clone, a patch applied with am -3, the text
// diff, a conflict resolved through git mergetool with a scripted editor,
// and what check and the textconv say before the set-up.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_helpers.h"
#include "git_settings.h"
#include "test_files.h"

using namespace clitest;
using Texts = std::vector<std::string>;

namespace {

// Each test in a folder with git's user config of its own: nothing of the
// machine's or the user's config reaches git.
class EngtoolTeamTest : public FolderTest {
protected:
    std::vector<std::string> env;

    void SetUp() override
    {
        ASSERT_EQ(mkdir(File("tmp").c_str(), 0700), 0);
        env = {"HOME=" + dir.Path(), "GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=" + File("gitconfig"),
               "LC_ALL=C.UTF-8",     "TMPDIR=" + File("tmp"), "GIT_EDITOR=true",
               "EDITOR=false"};
        Put("gitconfig", "[user]\n\tname = Test\n\temail = test@example.org\n[init]\n\tdefaultBranch = main\n");
    }

    Result Git(const std::string &at, std::vector<std::string> args, int code = 0,
               const std::vector<std::string> &more = {}, const std::string &input = "")
    {
        std::string what = args.empty() ? "" : args[0];
        args.insert(args.begin(), {"git", "-C", at});
        Result r = RunProgram(dir, args, input, Env(more));
        EXPECT_EQ(r.code, code) << "git " << what << ": " << r.err << r.out;
        return r;
    }

    // The test's settings, those in more taking the place of any of the
    // same name.
    std::vector<std::string> Env(const std::vector<std::string> &more = {}) const
    {
        std::vector<std::string> all = more;
        for (const std::string &e : env) {
            bool given = false;
            for (const std::string &m : more)
                given = given || m.compare(0, m.find('=') + 1, e, 0, e.find('=') + 1) == 0;
            if (!given)
                all.push_back(e);
        }
        return all;
    }

    // A program run in the folder at, as a user there runs it.
    Result RunIn(const std::string &at, std::vector<std::string> args, const std::vector<std::string> &more = {},
                 const std::string &input = "")
    {
        args.insert(args.begin(), {"sh", "-c", "cd \"$0\" && exec \"$@\"", at});
        return RunProgram(dir, args, input, Env(more));
    }

    Result Tool(const std::string &at, std::vector<std::string> args, const std::vector<std::string> &more = {},
                const std::string &input = "")
    {
        args.insert(args.begin(), ENGTOOL);
        return RunIn(at, args, more, input);
    }

    void Commit(const std::string &repo, const Texts &texts, const std::string &message)
    {
        ASSERT_TRUE(WriteBytes(repo + "/s.eng", Packed(texts)));
        Git(repo, {"add", "."});
        Git(repo, {"commit", "-q", "-m", message});
    }

    // An editor for GIT_EDITOR: a shell script that runs these commands on
    // its file, "$1".
    std::string Editor(const std::string &name, const std::string &commands)
    {
        std::string path = File(name);
        EXPECT_TRUE(WriteBytes(path, "#!/bin/sh\n" + commands + "\n"));
        EXPECT_EQ(chmod(path.c_str(), 0700), 0);
        return path;
    }
};

// A clone without the set-up fails on a patch and tells nothing; check says
// what is missing. After git-setup, am -3 merges the patch through the
// driver, git diff shows entries, and a conflict is resolved with git
// mergetool in a scripted editor, an attempt that does not build first.
TEST_F(EngtoolTeamTest, GitSetupThenAmDiffAndMergetoolInAFreshClone)
{
    const std::string origin = File("origin"), clone = File("clone");
    Git(dir.Path(), {"init", "-q", origin});
    ASSERT_TRUE(WriteBytes(origin + "/.gitattributes", "*.eng diff=eng merge=eng\n"));
    Commit(origin, {"Open", "Save", "Quit"}, "strings");
    Git(dir.Path(), {"clone", "-q", origin, clone});
    Commit(origin, {"Open", "Save", "Exit"}, "exit");
    Result patch = Git(origin, {"format-patch", "-1", "-o", dir.Path()});
    const std::string patchFile = patch.out.substr(0, patch.out.find('\n'));
    Commit(clone,
           {"\xD6"
            "ffnen",
            "Save", "Quit"},
           "open");

    // Without the set-up: the binary patch no longer applies, and git cannot
    // merge it; check names what is missing.
    Result am = Git(clone, {"am", "-3", patchFile}, 128);
    EXPECT_NE(am.err.find("Cannot merge binary files"), std::string::npos) << am.err;
    Git(clone, {"am", "--abort"});
    Result check = Tool(clone, {"check", "s.eng"});
    EXPECT_EQ(check.code, 0) << check.err;
    EXPECT_EQ(check.err, "engtool: s.eng: note: git shows this file's changes as binary and cannot merge it: git's "
                         "config has no diff.eng.textconv and merge.eng.driver; engtool git-setup sets git up\n");

    Result setup = Tool(clone, {"git-setup"});
    EXPECT_EQ(setup.code, 0) << setup.err;
    for (const char *key : {"diff.eng.textconv", "diff.eng.cachetextconv", "merge.eng.name", "merge.eng.driver",
                            "mergetool.engtool.cmd", "mergetool.engtool.trustExitCode"})
        EXPECT_NE(setup.out.find(std::string("\n  set ") + key + " = "), std::string::npos) << setup.out;
    EXPECT_NE(setup.out.find(".gitattributes: the attributes \"diff=eng merge=eng\" are in place (1 ENG file "
                             "checked)\n"),
              std::string::npos)
        << setup.out;
    Result again = Tool(clone, {"git-setup"});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find(": nothing changed;"), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("  set "), std::string::npos) << again.out;
    check = Tool(clone, {"check", "s.eng"});
    EXPECT_EQ(check.err, "");

    Git(clone, {"am", "-q", "-3", patchFile});
    EXPECT_EQ(ReadBytes(clone + "/s.eng"), Packed({"\xD6"
                                                   "ffnen",
                                                   "Save", "Exit"}));
    Result diff = Git(clone, {"diff", "HEAD~1"});
    EXPECT_NE(diff.out.find("-0002\tQuit\n+0002\tExit\n"), std::string::npos) << diff.out;

    // A conflict on entry 1, resolved in the editor: the first attempt keeps
    // both lines (two entries 0001), which is refused with its line; asked,
    // the user edits again and keeps theirs.
    Git(clone, {"checkout", "-q", "-b", "feature"});
    Commit(clone,
           {"\xD6"
            "ffnen",
            "Sichern", "Exit"},
           "sichern");
    Git(clone, {"checkout", "-q", "main"});
    Commit(clone,
           {"\xD6"
            "ffnen",
            "Store", "Exit"},
           "store");
    Git(clone, {"merge", "-q", "feature"}, 1);
    const std::string editor = Editor("editor.sh", "n=$(cat \"$TRIES\" 2>/dev/null || echo 0); echo $((n + 1)) > "
                                                   "\"$TRIES\"\n"
                                                   "if [ $n = 0 ]; then sed -i '/^[<=>]\\{7\\}/d' \"$1\"\n"
                                                   "else sed -i '/^0001\tStore$/d' \"$1\"; fi");
    Result tool = Git(clone, {"mergetool", "--tool=engtool", "--no-prompt", "--", "*.eng"}, 0,
                      {"GIT_EDITOR=" + editor, "TRIES=" + File("tries")}, "y\n");
    EXPECT_EQ(Get("tries"), "2\n");
    EXPECT_NE(tool.err.find("engtool: s.eng: 1 conflicting entry between markers in " + File("tmp") + "/s.eng.merge-"),
              std::string::npos)
        << tool.err;
    EXPECT_NE(tool.err.find(".txt:3:1: ID 0001 out of order"), std::string::npos) << tool.err;
    EXPECT_NE(tool.err.find("engtool: edit the text again? [Y/n] "), std::string::npos) << tool.err;
    EXPECT_EQ(ReadBytes(clone + "/s.eng"), Packed({"\xD6"
                                                   "ffnen",
                                                   "Sichern", "Exit"}));
    EXPECT_EQ(Git(clone, {"ls-files", "-u"}).out, ""); // resolved and added
    Git(clone, {"commit", "-q", "--no-edit"});
    EXPECT_EQ(testfiles::NamesIn(File("tmp")), std::vector<std::string>{});
}

// The engtool guide's scripts for the merge tool's editor take ours' or theirs'
// text of every conflicting entry, and both sides' other changes, as -X
// ours and -X theirs would in a text merge.
TEST_F(EngtoolTeamTest, TheGuidesEditorScriptsTakeOneSideOfEveryConflict)
{
    std::vector<std::string> lines;
    const std::string guide = ReadBytes(SOURCE_DIR "/ENGTOOL.md").value_or("");
    for (size_t at = guide.find("    GIT_EDITOR=\"sed"); at != std::string::npos;
         at = guide.find("    GIT_EDITOR=\"sed", at + 1))
        lines.push_back(guide.substr(at + 4, guide.find('\n', at) - at - 4));
    ASSERT_EQ(lines.size(), 2u);
    const Texts sides[] = {{"Offen", "Store", "Exit", "Help", "New"}, {"Offen", "Sichern", "Beenden", "Help", "New"}};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(lines[k]);
        const std::string repo = File("repo" + std::to_string(k));
        Git(dir.Path(), {"init", "-q", repo});
        ASSERT_TRUE(WriteBytes(repo + "/.gitattributes", "*.eng diff=eng merge=eng\n"));
        EXPECT_EQ(Tool(repo, {"git-setup"}).code, 0);
        Commit(repo, {"Open", "Save", "Quit", "Help"}, "strings");
        Git(repo, {"checkout", "-q", "-b", "feature"});
        Commit(repo, {"Open", "Sichern", "Beenden", "Help", "New"}, "feature");
        Git(repo, {"checkout", "-q", "main"});
        Commit(repo, {"Offen", "Store", "Exit", "Help"}, "main");
        Git(repo, {"merge", "-q", "-X", k == 0 ? "theirs" : "ours", "feature"}, 1); // no effect on the driver
        Result r = RunIn(repo, {"sh", "-c", lines[k]});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(ReadBytes(repo + "/s.eng"), Packed(sides[k]));
    }
}

// mergetool on its own: an editor that leaves the markers, an editor that
// fails, and a user who gives up leave MERGED as it was; the editor gets the
// file as an argument whatever its name.
TEST_F(EngtoolTeamTest, MergetoolLeavesMergedAsItWasWhenTheUserGivesUp)
{
    const std::string merged = "it's \"a\" $(name).eng";
    Put("base.eng", Packed({"Open", "Save"}));
    Put("local.eng", Packed({"Open", "Store"}));
    Put("remote.eng", Packed({"Open", "Sichern"}));
    Put(merged, "what the merge driver left");
    const std::string keepsMarkers = Editor("keeps.sh", "cp \"$1\" \"$SEEN\"");
    const std::string fails = Editor("fails.sh", "exit 3");
    struct Case {
        const char *what;
        std::vector<std::string> env;
        std::string answers;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"markers left, no answer",
         {"GIT_EDITOR=" + keepsMarkers},
         "",
         {":2: a conflict marker is left", ":4: a conflict marker is left", ":6: a conflict marker is left",
          "edit the text again? [Y/n] \n"}},
        {"markers left, answered no", {"GIT_EDITOR=" + keepsMarkers}, "n\n", {"edit the text again? [Y/n] "}},
        {"EDITOR when GIT_EDITOR is empty", {"GIT_EDITOR=", "EDITOR=" + keepsMarkers}, "no\n", {"marker is left"}},
        {"the editor fails", {"GIT_EDITOR=" + fails}, "y\n", {"the editor (" + fails + ") exited with code 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        remove(File("seen").c_str());
        std::vector<std::string> more = c.env;
        more.push_back("SEEN=" + File("seen"));
        Result r = Tool(dir.Path(), {"mergetool", "base.eng", "local.eng", "remote.eng", merged}, more, c.answers);
        EXPECT_EQ(r.code, 1) << r.err;
        for (const std::string &part : c.says)
            EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("engtool: " + merged + ": left as it was; the merged text as last edited is in " +
                             File("tmp") + "/" + merged + ".merge-"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(Get(merged), "what the merge driver left");
        if (std::string(c.what) != "the editor fails") {
            EXPECT_EQ(Get("seen"), "0000\tOpen\n<<<<<<< ours\n0001\tStore\n=======\n0001\tSichern\n>>>>>>> theirs\n");
        }
    }
}

// Before the set-up the textconv's first line names git-setup; git-setup
// drops the text forms git cached with that line, and writes into the
// user's config with --global, engtool named by its path, quoted.
TEST_F(EngtoolTeamTest, TextconvNotesAMissingSetUpUntilGitSetupAndGlobalSetUpQuotesThePath)
{
    const std::string repo = File("repo");
    Git(dir.Path(), {"init", "-q", repo});
    // The textconv by hand as git-setup writes it, so that only the drop
    // clears the cache.
    Git(repo, {"config", "diff.eng.textconv", ShellWord(ENGTOOL) + " dump --textconv"});
    Git(repo, {"config", "diff.eng.cachetextconv", "true"});
    ASSERT_TRUE(WriteBytes(repo + "/.gitattributes", "*.eng diff=eng merge=eng\n"));
    Commit(repo, {"Open"}, "one");
    Commit(repo, {"Open", "Quit"}, "two");
    const std::string note = "# engtool: s.eng: note: git has no merge driver for ENG files here";
    EXPECT_NE(Git(repo, {"log", "-p"}).out.find("+" + note), std::string::npos);
    Result setup = Tool(repo, {"git-setup"});
    EXPECT_NE(setup.out.find("  dropped git's cache of the text forms (refs/notes/textconv/eng)"), std::string::npos)
        << setup.out;
    EXPECT_NE(setup.out.find("  set merge.eng.driver = "), std::string::npos) << setup.out;
    EXPECT_EQ(setup.out.find("diff.eng.textconv"), std::string::npos) << setup.out;
    Result log = Git(repo, {"log", "-p"});
    EXPECT_EQ(log.out.find(note), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("+0001\tQuit\n"), std::string::npos) << log.out;

    // Outside a repository only --global is taken.
    Result r = Tool(dir.Path(), {"git-setup"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("not in a git repository"), std::string::npos) << r.err;
    // engtool from a folder whose name the shell must have quoted.
    ASSERT_EQ(mkdir(File("my tools").c_str(), 0700), 0);
    const std::string copy = File("my tools") + "/engtool";
    ASSERT_TRUE(WriteBytes(copy, ReadBytes(ENGTOOL).value_or("")));
    ASSERT_EQ(chmod(copy.c_str(), 0700), 0);
    r = RunIn(dir.Path(), {copy, "git-setup", "--global"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind(File("gitconfig") + ":\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  set merge.eng.driver = '" + copy + "' merge %O %A %B %P %L %X %Y\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(".gitattributes: each repository needs the line \"*.eng diff=eng merge=eng\""),
              std::string::npos)
        << r.out;
    r = RunIn(dir.Path(), {copy, "git-setup", "--global"});
    EXPECT_NE(r.out.find(File("gitconfig") + ": nothing changed;"), std::string::npos) << r.out;
    // With engtool on PATH, its name alone; a repository of its own set-up
    // removed shows entries through the global one.
    const std::string path = "PATH=" + File("my tools") + ":/usr/bin:/bin";
    r = RunIn(dir.Path(), {copy, "git-setup", "--global"}, {path});
    EXPECT_NE(r.out.find("  changed diff.eng.textconv = engtool dump --textconv (was '" + copy + "' dump "),
              std::string::npos)
        << r.out;
    Git(repo, {"config", "--remove-section", "diff.eng"});
    Git(repo, {"config", "--remove-section", "merge.eng"});
    EXPECT_NE(Git(repo, {"show"}, 0, {path}).out.find("+0001\tQuit\n"), std::string::npos);
}

} // namespace
