// engtool in the pipelines it is made for: stdin and pipes, file names of
// any bytes, git's textconv and merge driver over a history with a corrupt
// file, and translators' tools (gettext, translate-toolkit) on its PO files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_helpers.h"
#include "test_files.h"

using namespace clitest;
using Texts = std::vector<std::string>;

namespace {

class EngtoolPipelineTest : public FolderTest {
protected:
    // A shell command line, run in the test's folder, with engtool as $E.
    Result Shell(const std::string &command, const std::string &input = "")
    {
        // The extra environment entry sets E to the engtool binary under test, and the input is
        // fed to the command's stdin.
        return RunProgram(dir, {"sh", "-c", command}, input, {std::string("E=") + ENGTOOL});
    }
};

bool OnPath(const char *program)
{
    // The POSIX "command -v" exits 0 only when the program is found. Its output is discarded so
    // that it does not clutter the test log.
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

TEST_F(EngtoolPipelineTest, DashAndPipesAreInputs)
{
    const std::string eng = Packed({"Hello", "", "World"});
    // Packed stores two bytes of offset per entry and each text with its zero byte. The three
    // entries give 3*2 + 6 + 1 + 6 = 19 bytes, the size that the check case below reports.
    const std::string dump = "0000\tHello\n0001\t\n0002\tWorld\n";
    Put("x.eng", eng);
    Put("de.po", PoFile({{"0002", "World", "Welt"}}));
    struct Case {
        const char *what;
        std::string command, input, out;
    };
    // "-" stands for stdin where an input goes and for stdout where an output goes. For "build -
    // -", both are dash.
    const Case cases[] = {
        {"dump of stdin", "$E dump -", eng, dump},
        {"dump of a pipe as /dev/stdin", "cat x.eng | $E dump /dev/stdin", "", dump},
        {"dump of a pipe as -", "cat x.eng | $E dump -", "", dump},
        {"check of a pipe", "cat x.eng | $E check -", "", "<stdin>: packed, 3 entries, 19 bytes\n"},
        {"po-export of stdin", "$E po-export - | grep -c '^msgctxt'", eng, "3\n"},
        {"po-import of a PO file on stdin", "$E po-import x.eng - - 2>/dev/null", PoFile({{"0002", "World", "Welt"}}),
         Packed({"Hello", "", "Welt"})},
        {"po-import of an ENG file on stdin", "$E po-import - de.po - 2>/dev/null", eng, Packed({"Hello", "", "Welt"})},
        {"build from a pipe to stdout", "$E dump x.eng | $E build - -", "", eng},
        {"dump --textconv of a refused file on stdin", "$E dump --textconv -", U16(4) + U16(9) + "A",
         "# engtool: <stdin>: the reader refuses it: entry 0000: the text at byte 4 has no zero byte before the end "
         "of the file; its 5 bytes follow, escaped as in a dump, a line after each zero byte (\\x00)\n"
         "\\x04\\x00\n\\t\\x00\nA\n"},
        {"merge of three pipes into a file", "cp x.eng ours.eng && $E merge <(cat x.eng) ours.eng - && cat ours.eng",
         eng, eng},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Process substitution "<(" is a bash feature that plain sh may lack, so only those
        // commands run under bash.
        Result r = c.command.find("<(") == std::string::npos
                       ? Shell(c.command, c.input)
                       : RunProgram(dir, {"bash", "-c", c.command}, c.input, {std::string("E=") + ENGTOOL});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // None of the commands above may have written into x.eng, which they only read.
    EXPECT_EQ(Get("x.eng"), eng);
}

// Names of any bytes: outside Windows-1252, and not even UTF-8.
TEST_F(EngtoolPipelineTest, AnyFileNameIsReadAndWritten)
{
    const char *names[] = {"polski_\xC5\x82\xC3\xB3"
                           "d\xC5\xBA.eng",
                           "\xE4\xB8\xAD.eng", "bad\xFF\xFE.eng"};
    Put("x.txt", "0000\tOpen\n0001\tQuit\n");
    Put("de.po", PoFile({{"0000", "Open", "\u00D6ffnen"}}));
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // The folder's names from before are compared at the end of each pass. The comparison
        // proves that build, po-export, po-import and the failed build leave no extra file.
        std::vector<std::string> before = dir.Names();
        Result r = Engtool(dir, {"build", "x.txt", name});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Get(name), Packed({"Open", "Quit"}));
        r = Engtool(dir, {"dump", name});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, Get("x.txt"));
        r = Engtool(dir, {"check", name});
        EXPECT_EQ(r.code, 0) << r.err;
        // Two entries of four letters give 2*2 + 5 + 5 = 14 bytes.
        EXPECT_EQ(r.out, std::string(name) + ": packed, 2 entries, 14 bytes\n");
        std::string po = std::string(name) + ".po";
        r = Engtool(dir, {"po-export", name, po});
        EXPECT_EQ(r.code, 0) << r.err;
        // The exported reference repeats the file name byte for byte, followed by the entry's
        // number, here 1 for entry 0001.
        EXPECT_NE(Get(po).find("#: " + std::string(name) + ":1\nmsgctxt \"0001\""), std::string::npos) << Get(po);
        struct stat old;
        ASSERT_EQ(stat(File(name).c_str(), &old), 0);
        r = Engtool(dir, {"po-import", name, "de.po", name});
        EXPECT_EQ(r.code, 0) << r.err;
        struct stat now;
        ASSERT_EQ(stat(File(name).c_str(), &now), 0);
        // A new inode means that po-import, writing over its own input, put a new file in place
        // instead of rewriting the old one.
        EXPECT_NE(now.st_ino, old.st_ino); // replaced whole, as under any other name
        // The literal is split so that the hex escape ends after D6 instead of taking the
        // following "ff" as more hex digits. The PO file's UTF-8 text is stored in the table as
        // that one byte.
        EXPECT_EQ(Get(name), Packed({"\xD6"
                                     "ffnen",
                                     "Quit"}));
        // A failed write to a new name leaves nothing behind.
        r = Engtool(dir, {"build", "-", std::string("new_") + name}, "0000\t\\x00\n");
        EXPECT_EQ(r.code, 2);
        // Removing the table and its PO file returns the folder to the state saved in before.
        remove(File(name).c_str());
        remove(File(po).c_str());
        EXPECT_EQ(dir.Names(), before);
    }
}

// A file git cannot show as entries (here a corrupt one in history) and a
// name outside Windows-1252 stop neither git log -p nor git show; the merge
// driver merges by entry ID.
TEST_F(EngtoolPipelineTest, GitLogShowAndMergeThroughTheDriver)
{
    std::string repo = File("repo");
    // With HOME pointed at the test folder and GIT_CONFIG_NOSYSTEM set, git reads neither the
    // user's nor the system's settings. LC_ALL fixes the locale for git's output.
    const std::vector<std::string> env = {"HOME=" + dir.Path(), "GIT_CONFIG_NOSYSTEM=1", "LC_ALL=C.UTF-8"};
    auto git = [&](std::vector<std::string> args, int code = 0) {
        // core.quotepath=false makes git print the non-ASCII name as raw bytes instead of octal
        // escapes, which the message search further down relies on. After the insert, args[5] is
        // the git subcommand, which the failure message names.
        args.insert(args.begin(), {"git", "-C", repo, "-c", "core.quotepath=false"});
        Result r = RunProgram(dir, args, "", env);
        EXPECT_EQ(r.code, code) << args[5] << ": " << r.err << r.out;
        return r;
    };
    const std::string tool = "'" + std::string(ENGTOOL) + "'"; // run by the shell
    ASSERT_EQ(RunProgram(dir, {"git", "init", "-q", "-b", "main", repo}, "", env).code, 0);
    git({"config", "user.name", "Test"});
    git({"config", "user.email", "test@example.org"});
    git({"config", "diff.eng.textconv", tool + " dump --textconv"});
    git({"config", "merge.eng.driver", tool + " merge %O %A %B %P %L %X %Y"});
    // The attributes route every .eng file through the "eng" diff and merge drivers configured
    // just above.
    ASSERT_TRUE(WriteBytes(repo + "/.gitattributes", "*.eng diff=eng merge=eng\n"));
    const std::string name = "polski_\xC5\x82\xC3\xB3"
                             "d\xC5\xBA.eng";
    const std::string path = repo + "/" + name;
    ASSERT_TRUE(WriteBytes(path, Packed({"Open", "Save", "Quit"})));
    git({"add", "."});
    git({"commit", "-q", "-m", "strings"});
    // This commit stores a table that the reader refuses: its first text starts at byte 4, and
    // "Open" has no zero byte after it.
    ASSERT_TRUE(WriteBytes(path, U16(4) + U16(99) + "Open"));
    git({"commit", "-q", "-a", "-m", "broken"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open", "Save as", "Quit"})));
    git({"commit", "-q", "-a", "-m", "mended"});

    // log -p still succeeds over the corrupt commit, because textconv emits the "# engtool:" line
    // for it instead of failing.
    Result log = git({"log", "-p"});
    EXPECT_NE(log.out.find("+0001\tSave as\n"), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("+# engtool: "), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("the reader refuses it: entry 0000: the text at byte 4 has no zero byte"), std::string::npos)
        << log.out;
    EXPECT_NE(log.out.find("+0002\tQuit\n"), std::string::npos) << log.out;
    Result show = git({"show", "HEAD~1"});
    // HEAD~1 is the broken commit. Its dump has no entry lines, so the diff against the first
    // commit removes "0001\tSave".
    EXPECT_NE(show.out.find("-0001\tSave\n"), std::string::npos) << show.out;
    show = git({"show", "HEAD:" + name});
    // For a blob named by path, git show prints the stored bytes, not the textconv dump.
    EXPECT_EQ(show.out, Packed({"Open", "Save as", "Quit"}));

    // Two branches that change different entries merge cleanly.
    git({"checkout", "-q", "-b", "theirs"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open", "Save as", "Exit", "Help"})));
    git({"commit", "-q", "-a", "-m", "theirs"});
    git({"checkout", "-q", "main"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open file", "Save as", "Quit"})));
    git({"commit", "-q", "-a", "-m", "ours"});
    // Ours changed entry 0, while theirs changed entry 2 and appended entry 3. These touch
    // different IDs, so the driver merges without conflict.
    git({"merge", "-q", "-m", "merged", "theirs"});
    EXPECT_EQ(ReadBytes(path), Packed({"Open file", "Save as", "Exit", "Help"}));

    // The same entry changed on both: a conflict, both texts in the entry,
    // its ID listed.
    git({"checkout", "-q", "theirs"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open", "Sichern", "Exit", "Help"})));
    git({"commit", "-q", "-a", "-m", "theirs again"});
    git({"checkout", "-q", "main"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open file", "Store", "Exit", "Help"})));
    git({"commit", "-q", "-a", "-m", "ours again"});
    // git merge exits 1 because the driver reports a conflict in entry 1.
    Result merge = git({"merge", "-q", "-m", "merged", "theirs"}, 1);
    EXPECT_NE((merge.out + merge.err).find("engtool: " + name + ": entry 0001: changed differently on both sides"),
              std::string::npos)
        << merge.out << merge.err;
    EXPECT_NE(merge.out.find("CONFLICT"), std::string::npos) << merge.out;
    EXPECT_EQ(ReadBytes(path),
              Packed({"Open file", "<<<<<<< ours\r\nStore\r\n=======\r\nSichern\r\n>>>>>>> theirs", "Exit", "Help"}));
}

// The merge driver's labels and marker size as git passes them, and a
// table with no room for both texts of a long entry: that entry keeps ours
// and theirs is written beside the file, named as git names it.
TEST_F(EngtoolPipelineTest, MergeMarksWithGitsLabelsAndPutsWhatDoesNotFitBeside)
{
    Put("base.eng", Packed({"a", "b"}));
    Put("theirs.eng", Packed({"A", "B2"}));
    Put("ours.eng", Packed({"A1", "B1"}));
    // The arguments follow the driver line's %O %A %B %P %L %X %Y. Marker size 9 gives
    // nine-character markers, and HEAD and feature are the labels. Both entries differ from base
    // on both sides, so both are marked and the exit code is 1.
    Result r = Engtool(dir, {"merge", "base.eng", "ours.eng", "theirs.eng", "s.eng", "9", "HEAD", "feature"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Get("ours.eng"), Packed({"<<<<<<<<< HEAD\r\nA1\r\n=========\r\nA\r\n>>>>>>>>> feature",
                                       "<<<<<<<<< HEAD\r\nB1\r\n=========\r\nB2\r\n>>>>>>>>> feature"}));
    // Placeholders an older git leaves as they stand.
    Put("ours.eng", Packed({"A1", "B1"}));
    // Unexpanded placeholders fall back to seven-character markers and the labels ours and theirs.
    r = Engtool(dir, {"merge", "base.eng", "ours.eng", "theirs.eng", "s.eng", "%L", "%X", "%Y"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Get("ours.eng"), Packed({"<<<<<<< ours\r\nA1\r\n=======\r\nA\r\n>>>>>>> theirs",
                                       "<<<<<<< ours\r\nB1\r\n=======\r\nB2\r\n>>>>>>> theirs"}));

    const std::string big(40000, 'x');
    Put("base.eng", Packed({"a", "b"}));
    Put("theirs.eng", Packed({big + "\t" + big.substr(0, 100), "b"}));
    Put("ours.eng", Packed({big, "b"}));
    // Marking entry 0 would hold about 80,100 bytes of text before entry 1, past the 65535 limit
    // on where an entry may start. So entry 0 keeps ours, theirs goes to s.eng.theirs.txt (the %P
    // name plus ".theirs.txt"), and the exit code is still 1.
    r = Engtool(dir, {"merge", "base.eng", "ours.eng", "theirs.eng", "s.eng"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Get("ours.eng") == Packed({big, "b"}));
    // Each text shown from shortly before where the two first differ.
    EXPECT_EQ(r.err, "engtool: s.eng: entry 0000: changed differently on both sides: ours \"..." + big.substr(0, 10) +
                         "\", theirs \"..." + big.substr(0, 10) + "\\t" + big.substr(0, 19) +
                         "...\"; no room for both in the file: it keeps ours, theirs is in s.eng.theirs.txt\n");
    std::string aside = Get("s.eng.theirs.txt");
    EXPECT_EQ(aside.substr(0, 33), "# engtool merge: the entries of s");
    EXPECT_NE(aside.find("\n0000\t" + big + "\\t" + big.substr(0, 100) + "\n"), std::string::npos);
    // Two lines: the header comment, then the dump line of the entry that did not fit.
    EXPECT_EQ(Lines(aside), 2);
}

// The git set-up lines of a document, in order: those that begin with
// "echo '*.eng" or "git config", after indent, with man's \- as -.
std::vector<std::string> GitSetUpLines(const std::string &path)
{
    std::vector<std::string> lines;
    std::string text = ReadBytes(path).value_or("");
    size_t at = 0;
    while (at < text.size()) {
        // find returns npos on the last line when there is no trailing '\n'. min turns that into
        // the text's end, so the line is still taken and the loop stops.
        size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // An all-space line becomes empty here, since find_first_not_of returns npos and erase
        // clears the whole line.
        line.erase(0, line.find_first_not_of(' '));
        // Each man-page "\-" loses its backslash, so the manual's lines compare equal to the
        // guide's.
        for (size_t dash; (dash = line.find("\\-")) != std::string::npos;)
            line.erase(dash, 1);
        if (line.rfind("echo '*.eng", 0) == 0 || line.rfind("git config", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

TEST(EngtoolDocsTest, GuideAndManualPageGiveTheSameGitLines)
{
    std::vector<std::string> guide = GitSetUpLines(SOURCE_DIR "/ENGTOOL.md");
    EXPECT_EQ(guide.size(), 7u);
    // The manual page must give the guide's lines in the same order.
    EXPECT_EQ(GitSetUpLines(SOURCE_DIR "/packaging/man/engtool.1"), guide);
    for (const std::string &line : guide)
        EXPECT_EQ(line.find("binary"), std::string::npos) << line;
}

// A repository set up with the engtool guide's own lines, engtool run from its full
// path.
class EngtoolGitTest : public EngtoolPipelineTest {
protected:
    std::string repo;
    std::vector<std::string> env;

    void SetUp() override
    {
        // GIT_EDITOR=true makes any step that would open an editor accept its message as it
        // stands, since true exits 0 without changing the file.
        env = {"HOME=" + dir.Path(), "GIT_CONFIG_NOSYSTEM=1", "LC_ALL=C.UTF-8", "GIT_EDITOR=true"};
        repo = MakeRepo("repo");
    }

    std::string MakeRepo(const std::string &name)
    {
        std::string path = File(name);
        EXPECT_EQ(RunProgram(dir, {"git", "init", "-q", "-b", "main", path}, "", env).code, 0);
        Git(path, {"config", "user.name", "Test"});
        Git(path, {"config", "user.email", "test@example.org"});
        std::vector<std::string> lines = GitSetUpLines(SOURCE_DIR "/ENGTOOL.md");
        EXPECT_FALSE(lines.empty());
        for (std::string line : lines) {
            // Nine is the length of "'engtool ". The replacement keeps the opening quote and puts
            // the tested binary's full path in place of the bare name.
            for (size_t at; (at = line.find("'engtool ")) != std::string::npos;)
                line.replace(at, 9, "'" + std::string(ENGTOOL) + " ");
            // Each documented line runs through sh inside the new repository's folder, just as a
            // reader would type it.
            Result r = RunProgram(dir, {"sh", "-c", "cd " + name + " && " + line}, "", env);
            EXPECT_EQ(r.code, 0) << line << ": " << r.err;
        }
        return path;
    }

    Result Git(const std::string &at, std::vector<std::string> args, int code = 0)
    {
        // The subcommand is saved before "git -C path" is put in front, so a failure names it.
        std::string what = args.empty() ? "" : args[0];
        args.insert(args.begin(), {"git", "-C", at});
        Result r = RunProgram(dir, args, "", env);
        EXPECT_EQ(r.code, code) << "git " << what << ": " << r.err << r.out;
        return r;
    }
    Result Git(std::vector<std::string> args, int code = 0) { return Git(repo, std::move(args), code); }

    void Commit(const Texts &texts, const std::string &message)
    {
        // Each commit writes the whole table as s.eng and stages everything in the repository.
        ASSERT_TRUE(WriteBytes(repo + "/s.eng", Packed(texts)));
        Git({"add", "."});
        Git({"commit", "-q", "-m", message});
    }
};

// Patches of a table carry its bytes: an entry with a line break and an
// offset whose bytes are CR LF survive format-patch and am, apply and the
// merge machinery (stash, cherry-pick), while log -p shows entries.
TEST_F(EngtoolGitTest, PatchesCarryTheTableByteForByte)
{
    // Entry 1 begins at offset 0x0A0D: its offset is stored as CR LF.
    const Texts before = {std::string(0x0A0D - 7, 'x'), "Line one\r\nLine two", "Quit"};
    Texts after = before;
    after[1] = "Zeile eins\r\nZeile zwei";
    after.push_back("New\r\n");
    // Three entries put entry 0 at byte 6. Its 0x0A0D-7 bytes plus the zero byte put entry 1 at
    // 0x0A0D. That offset is stored low byte first at bytes 2 and 3, as CR then LF.
    ASSERT_EQ(Packed(before).substr(2, 2), "\r\n");
    Commit(before, "strings");
    Commit(after, "translated");

    Result log = Git({"log", "-p", "-1"});
    // Through textconv, the CR LF inside an entry shows as \r\n within one dump line.
    EXPECT_NE(log.out.find("-0001\tLine one\\r\\nLine two\n+0001\tZeile eins\\r\\nZeile zwei\n"), std::string::npos)
        << log.out;
    EXPECT_NE(log.out.find("+0003\tNew\\r\\n\n"), std::string::npos) << log.out;
    Result stat = Git({"diff", "--stat", "HEAD~1"});
    // --stat counts bytes, not entries.
    EXPECT_NE(stat.out.find("s.eng | Bin " + std::to_string(Packed(before).size()) + " -> " +
                            std::to_string(Packed(after).size()) + " bytes"),
              std::string::npos)
        << stat.out;
    // The entry counts, as the engtool guide shows them.
    Result counts =
        Git({"difftool", "-y", "-x", "'" + std::string(ENGTOOL) + "' diff --stat", "HEAD~1", "--", "s.eng"});
    // Against the "strings" commit, entry 1 changed and entry 3 was added, taking the table from 3
    // to 4 entries.
    EXPECT_NE(counts.out.find(": 1 changed, 1 added, 0 removed; 3 -> 4 entries\n"), std::string::npos) << counts.out;

    Result patch = Git({"format-patch", "-1", "-o", dir.Path()});
    std::string patchFile = patch.out.substr(0, patch.out.find('\n'));
    // "GIT binary patch" means the patch carries the table's bytes rather than its dump.
    EXPECT_NE(ReadBytes(patchFile).value_or("").find("GIT binary patch"), std::string::npos);
    std::string clone = File("clone");
    ASSERT_EQ(RunProgram(dir, {"git", "clone", "-q", repo, clone}, "", env).code, 0);
    Git(clone, {"config", "user.name", "Test"});
    Git(clone, {"config", "user.email", "test@example.org"});
    // The clone is set back to before the translation, so am has a commit to apply.
    Git(clone, {"reset", "-q", "--hard", "HEAD~1"});
    Git(clone, {"am", "-q", patchFile});
    EXPECT_TRUE(ReadBytes(clone + "/s.eng") == Packed(after));

    // git apply of the same patch, and of a diff made without the textconv.
    Git(clone, {"reset", "-q", "--hard", "HEAD~1"});
    Git(clone, {"apply", patchFile});
    EXPECT_TRUE(ReadBytes(clone + "/s.eng") == Packed(after));
    Git(clone, {"checkout", "-q", "--", "s.eng"});
    // --no-textconv keeps the dump text out of this diff, and --binary writes the bytes, so apply
    // can rebuild the table exactly.
    ASSERT_TRUE(WriteBytes(File("raw.patch"), Git({"diff", "--no-textconv", "--binary", "HEAD~1"}).out));
    Git(clone, {"apply", File("raw.patch")});
    EXPECT_TRUE(ReadBytes(clone + "/s.eng") == Packed(after));
    // Each apply above is followed by a checkout, so the next step starts from the committed
    // table.
    Git(clone, {"checkout", "-q", "--", "s.eng"});

    // stash over another commit, and cherry-pick, in the repository.
    Git({"checkout", "-q", "-b", "side", "HEAD~1"});
    ASSERT_TRUE(WriteBytes(repo + "/s.eng", Packed(after)));
    Git({"stash", "-q"});
    ASSERT_TRUE(WriteBytes(repo + "/other.txt", "x\n"));
    Git({"add", "other.txt"});
    Git({"commit", "-q", "-m", "other"});
    Git({"stash", "pop", "-q"});
    EXPECT_TRUE(ReadBytes(repo + "/s.eng") == Packed(after));
    Git({"checkout", "-q", "--", "s.eng"});
    // The cherry-pick replays main's translating commit onto side through the merge driver. Base
    // and ours are both the old table, so it applies cleanly.
    Git({"cherry-pick", "main"});
    EXPECT_TRUE(ReadBytes(repo + "/s.eng") == Packed(after));
}

// Both sides change entry 1 and append an entry 3: after a merge, and after
// a rebase, the file holds both texts of each, check fails until they are
// resolved, and the engtool guide's resolution gives the table meant.
TEST_F(EngtoolGitTest, MergeAndRebaseConflictsKeepBothSides)
{
    auto both = [](const std::string &ours, const std::string &theirs) {
        return "<<<<<<< ours\r\n" + ours + "\r\n=======\r\n" + theirs + "\r\n>>>>>>> theirs";
    };
    Commit({"Open", "Save", "Quit"}, "strings");
    Git({"checkout", "-q", "-b", "feature"});
    Commit({"Open", "Sichern", "Quit", "Feature new A"}, "feature");
    Git({"checkout", "-q", "main"});
    Commit({"Open", "Store", "Quit", "Main new B"}, "main");

    // A merge: ours is main, theirs the feature branch.
    Result merge = Git({"merge", "-q", "-m", "merged", "feature"}, 1);
    EXPECT_NE(merge.err.find("engtool: s.eng: entry 0001: changed differently on both sides: ours \"Store\", theirs "
                             "\"Sichern\"; both kept"),
              std::string::npos)
        << merge.err;
    EXPECT_NE(merge.err.find("entry 0003: appended on both sides: ours \"Main new B\", theirs \"Feature new A\""),
              std::string::npos)
        << merge.err;
    // Entry 1 and the appended entry 3 each hold both texts, with main's text first, since main is
    // ours.
    EXPECT_EQ(ReadBytes(repo + "/s.eng"),
              Packed({"Open", both("Store", "Sichern"), "Quit", both("Main new B", "Feature new A")}));
    // check exits 1 and names every entry that still holds markers.
    Result check = Engtool(dir, {"check", repo + "/s.eng"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("entry 0001 holds conflict markers"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("entry 0003 holds conflict markers"), std::string::npos) << check.out;
    Result diff = Git({"diff"});
    EXPECT_NE(diff.out.find("0001\t<<<<<<< ours\\r\\nStore\\r\\n=======\\r\\nSichern\\r\\n>>>>>>> theirs"),
              std::string::npos)
        << diff.out;
    // Resolved with dump and build, then git add.
    Result r = Shell("cd repo && $E dump s.eng | sed -e 's/^0001\t.*/0001\tSichern/' -e 's/^0003\t.*/0003\tMain new "
                     "B/' > s.txt && $E build s.txt s.eng && $E check s.eng && rm s.txt");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    Git({"add", "s.eng"});
    // --no-edit keeps the merge message git prepared.
    Git({"commit", "-q", "--no-edit"});
    EXPECT_EQ(Git({"show", "HEAD:s.eng"}).out, Packed({"Open", "Sichern", "Quit", "Main new B"}));

    // A rebase of the feature branch onto main as it was: ours is main,
    // theirs the feature commit being replayed.
    Git({"checkout", "-q", "feature"});
    // main~1 is main's own commit before the merge. Replaying feature onto it conflicts in the
    // same two entries, so rebase stops with exit code 1.
    Git({"rebase", "main~1"}, 1);
    EXPECT_EQ(ReadBytes(repo + "/s.eng"),
              Packed({"Open", both("Store", "Sichern"), "Quit", both("Main new B", "Feature new A")}));
    EXPECT_EQ(Engtool(dir, {"check", repo + "/s.eng"}).code, 1);
    // Here the rebase keeps both appended texts. "$a" adds an entry 0004 after the last dump line,
    // holding main's text.
    r = Shell("cd repo && $E dump s.eng | sed -e 's/^0001\t.*/0001\tSichern/' -e 's/^0003\t.*/0003\tFeature new "
              "A/' -e '$a 0004\tMain new B' > s.txt && $E build s.txt s.eng && $E check s.eng");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    Git({"add", "s.eng"});
    Git({"rebase", "--continue"});
    EXPECT_EQ(Git({"show", "HEAD:s.eng"}).out, Packed({"Open", "Sichern", "Quit", "Feature new A", "Main new B"}));
    // The rebased feature commit now sits on top of main's commit.
    EXPECT_EQ(Git({"log", "--format=%s", "-2"}).out, "feature\nmain\n");
}

// The documented update cycle keeps the translation of an empty entry.
TEST_F(EngtoolPipelineTest, MsgmergeKeepsAnEmptyEntrysTranslation)
{
    Put("v1.eng", Packed({"Open", "", "Quit"}));
    Result r = Engtool(dir, {"po-export", "v1.eng", "v1.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    // msgfmt --check validates the exported template, including the message for the empty entry.
    r = RunProgram(dir, {"msgfmt", "--check", "-o", "/dev/null", "v1.pot"});
    EXPECT_EQ(r.code, 0) << r.err;
    Put("de.po", PoFile({{"0000", "Open", "\u00D6ffnen"}, {"0001", "", "(leer)"}, {"0002", "Quit", "Beenden"}}));
    Put("v2.eng", Packed({"Open", "", "Exit"}));
    r = Engtool(dir, {"po-export", "v2.eng", "v2.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    // msgmerge -U updates de.po against the template in which entry 0002's source changed from
    // "Quit" to "Exit".
    r = RunProgram(dir, {"msgmerge", "--quiet", "--previous", "-U", "de.po", "v2.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Engtool(dir, {"po-import", "v2.eng", "de.po", "de.eng"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The empty entry's translation survives. Entry 0002 keeps its new source text, because the
    // old translation is not applied.
    EXPECT_EQ(Get("de.eng"), Packed({"\xD6"
                                     "ffnen",
                                     "(leer)", "Exit"}));
}

// translate-toolkit's CSV round trip keys each message by its reference.
TEST_F(EngtoolPipelineTest, Po2csvAndCsv2poKeepEveryTranslation)
{
    if (!OnPath("po2csv") || !OnPath("csv2po"))
        GTEST_SKIP() << "po2csv and csv2po (Debian package translate-toolkit) are not installed";
    Texts texts, translated;
    std::vector<Message> messages;
    // Entries 0, 20 and 40 are empty, and every other multiple of 7 is "Same", so one text repeats
    // under many IDs. Entry 13 holds the byte 04. %04d gives IDs such as "0007", which fit the
    // 8-byte buffer.
    for (int k = 0; k < 60; ++k) {
        char id[8];
        snprintf(id, sizeof id, "%04d", k);
        // Repeated texts, an empty one and the byte 04 among them.
        std::string text = k % 20 == 0 ? "" : k % 7 == 0 ? "Same" : k == 13 ? "a\x04z" : "Text " + std::to_string(k);
        texts.push_back(text);
        translated.push_back("\xAB" + text + "\xBB");
        messages.push_back({id, PoText(text), PoText(translated.back())});
    }
    Put("s.eng", Packed(texts));
    Result r = Engtool(dir, {"po-export", "s.eng", "s.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = RunProgram(dir, {"msgmerge", "--quiet", "-o", "de.po", "/dev/null", "s.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    Put("de.po", PoFile(messages));
    // This merge combines the translations in de.po with the template, so every message ends up in
    // full.po with its reference.
    r = RunProgram(dir, {"msgmerge", "--quiet", "-o", "full.po", "de.po", "s.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = RunProgram(dir, {"po2csv", "-i", "full.po", "-o", "de.csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    // csv2po takes s.pot as its template and matches each CSV row back to a message.
    r = RunProgram(dir, {"csv2po", "-t", "s.pot", "-i", "de.csv", "-o", "back.po"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Engtool(dir, {"po-import", "s.eng", "back.po", "back.eng"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Every translation must come back under its own ID, repeated and empty texts included.
    EXPECT_EQ(Get("back.eng"), Packed(translated)) << Get("back.po");
}

TEST_F(EngtoolPipelineTest, ManyErrorsEndWithACountOfTheRest)
{
    Put("x.eng", Packed({"Open"}));
    std::vector<Message> messages;
    // The table has only entry 0, so all 30 messages, with IDs 1 to 30, name entries that do not
    // exist.
    for (int k = 1; k <= 30; ++k)
        messages.push_back({std::to_string(k), "x", "y"});
    Put("many.po", PoFile(messages));
    Result r = Engtool(dir, {"po-import", "x.eng", "many.po", "out.eng"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Lines(r.err), 21) << r.err;
    EXPECT_NE(r.err.find("engtool: many.po:80: entry 20: no such entry"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("entry 21:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nengtool: and 10 more errors\n"), std::string::npos) << r.err;
}

TEST_F(EngtoolPipelineTest, VersionAndHelpOfEachCommand)
{
    Result r = Engtool(dir, {"--version"});
    EXPECT_EQ(r.code, 0);
    // LEXIVANE_VERSION is a string literal, joined to the surrounding literals at compile time.
    EXPECT_EQ(r.out, "engtool " LEXIVANE_VERSION "\n");
    for (const char *command : {"dump", "build", "check", "merge", "diff", "stats", "po-export", "po-import",
                                "git-setup", "mergetool", "status"}) {
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{command, "--help"}, std::vector<std::string>{"help", command}}) {
            // Both "command --help" and "help command" must succeed, with usage on stdout and
            // nothing on stderr.
            r = Engtool(dir, args);
            EXPECT_EQ(r.code, 0) << command;
            EXPECT_EQ(r.out.rfind(std::string("usage: engtool ") + command + " ", 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        }
        // The general --help must list every command.
        r = Engtool(dir, {"--help"});
        EXPECT_NE(r.out.find(std::string("engtool ") + command + " "), std::string::npos) << r.out;
    }
}

} // namespace
