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
        return RunProgram(dir, {"sh", "-c", command}, input, {std::string("E=") + ENGTOOL});
    }
};

bool OnPath(const char *program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

TEST_F(EngtoolPipelineTest, DashAndPipesAreInputs)
{
    const std::string eng = Packed({"Hello", "", "World"});
    const std::string dump = "0000\tHello\n0001\t\n0002\tWorld\n";
    Put("x.eng", eng);
    Put("de.po", PoFile({{"0002", "World", "Welt"}}));
    struct Case {
        const char *what;
        std::string command, input, out;
    };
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
        Result r = c.command.find("<(") == std::string::npos
                       ? Shell(c.command, c.input)
                       : RunProgram(dir, {"bash", "-c", c.command}, c.input, {std::string("E=") + ENGTOOL});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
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
        std::vector<std::string> before = dir.Names();
        Result r = Engtool(dir, {"build", "x.txt", name});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Get(name), Packed({"Open", "Quit"}));
        r = Engtool(dir, {"dump", name});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, Get("x.txt"));
        r = Engtool(dir, {"check", name});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(name) + ": packed, 2 entries, 14 bytes\n");
        std::string po = std::string(name) + ".po";
        r = Engtool(dir, {"po-export", name, po});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(Get(po).find("#: " + std::string(name) + ":1\nmsgctxt \"0001\""), std::string::npos) << Get(po);
        struct stat old;
        ASSERT_EQ(stat(File(name).c_str(), &old), 0);
        r = Engtool(dir, {"po-import", name, "de.po", name});
        EXPECT_EQ(r.code, 0) << r.err;
        struct stat now;
        ASSERT_EQ(stat(File(name).c_str(), &now), 0);
        EXPECT_NE(now.st_ino, old.st_ino); // replaced whole, as under any other name
        EXPECT_EQ(Get(name), Packed({"\xD6"
                                     "ffnen",
                                     "Quit"}));
        // A failed write to a new name leaves nothing behind.
        r = Engtool(dir, {"build", "-", std::string("new_") + name}, "0000\t\\x00\n");
        EXPECT_EQ(r.code, 2);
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
    const std::vector<std::string> env = {"HOME=" + dir.Path(), "GIT_CONFIG_NOSYSTEM=1", "LC_ALL=C.UTF-8"};
    auto git = [&](std::vector<std::string> args, int code = 0) {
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
    git({"config", "merge.eng.driver", tool + " merge %O %A %B %P"});
    ASSERT_TRUE(WriteBytes(repo + "/.gitattributes", "*.eng diff=eng merge=eng\n"));
    const std::string name = "polski_\xC5\x82\xC3\xB3"
                             "d\xC5\xBA.eng";
    const std::string path = repo + "/" + name;
    ASSERT_TRUE(WriteBytes(path, Packed({"Open", "Save", "Quit"})));
    git({"add", "."});
    git({"commit", "-q", "-m", "strings"});
    ASSERT_TRUE(WriteBytes(path, U16(4) + U16(99) + "Open"));
    git({"commit", "-q", "-a", "-m", "broken"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open", "Save as", "Quit"})));
    git({"commit", "-q", "-a", "-m", "mended"});

    Result log = git({"log", "-p"});
    EXPECT_NE(log.out.find("+0001\tSave as\n"), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("+# engtool: "), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("the reader refuses it: entry 0000: the text at byte 4 has no zero byte"), std::string::npos)
        << log.out;
    EXPECT_NE(log.out.find("+0002\tQuit\n"), std::string::npos) << log.out;
    Result show = git({"show", "HEAD~1"});
    EXPECT_NE(show.out.find("-0001\tSave\n"), std::string::npos) << show.out;
    show = git({"show", "HEAD:" + name});
    EXPECT_EQ(show.out, Packed({"Open", "Save as", "Quit"}));

    // Two branches that change different entries merge cleanly.
    git({"checkout", "-q", "-b", "theirs"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open", "Save as", "Exit", "Help"})));
    git({"commit", "-q", "-a", "-m", "theirs"});
    git({"checkout", "-q", "main"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open file", "Save as", "Quit"})));
    git({"commit", "-q", "-a", "-m", "ours"});
    git({"merge", "-q", "-m", "merged", "theirs"});
    EXPECT_EQ(ReadBytes(path), Packed({"Open file", "Save as", "Exit", "Help"}));

    // The same entry changed on both: a conflict, ours kept, its ID listed.
    git({"checkout", "-q", "theirs"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open", "Sichern", "Exit", "Help"})));
    git({"commit", "-q", "-a", "-m", "theirs again"});
    git({"checkout", "-q", "main"});
    ASSERT_TRUE(WriteBytes(path, Packed({"Open file", "Store", "Exit", "Help"})));
    git({"commit", "-q", "-a", "-m", "ours again"});
    Result merge = git({"merge", "-q", "-m", "merged", "theirs"}, 1);
    EXPECT_NE((merge.out + merge.err).find("engtool: " + name + ": entry 0001: changed differently on both sides"),
              std::string::npos)
        << merge.out << merge.err;
    EXPECT_NE(merge.out.find("CONFLICT"), std::string::npos) << merge.out;
    EXPECT_EQ(ReadBytes(path), Packed({"Open file", "Store", "Exit", "Help"}));
}

// The documented update cycle keeps the translation of an empty entry.
TEST_F(EngtoolPipelineTest, MsgmergeKeepsAnEmptyEntrysTranslation)
{
    Put("v1.eng", Packed({"Open", "", "Quit"}));
    Result r = Engtool(dir, {"po-export", "v1.eng", "v1.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = RunProgram(dir, {"msgfmt", "--check", "-o", "/dev/null", "v1.pot"});
    EXPECT_EQ(r.code, 0) << r.err;
    Put("de.po", PoFile({{"0000", "Open", "\u00D6ffnen"}, {"0001", "", "(leer)"}, {"0002", "Quit", "Beenden"}}));
    Put("v2.eng", Packed({"Open", "", "Exit"}));
    r = Engtool(dir, {"po-export", "v2.eng", "v2.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = RunProgram(dir, {"msgmerge", "--quiet", "--previous", "-U", "de.po", "v2.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Engtool(dir, {"po-import", "v2.eng", "de.po", "de.eng"});
    ASSERT_EQ(r.code, 0) << r.err;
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
    r = RunProgram(dir, {"msgmerge", "--quiet", "-o", "full.po", "de.po", "s.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = RunProgram(dir, {"po2csv", "-i", "full.po", "-o", "de.csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = RunProgram(dir, {"csv2po", "-t", "s.pot", "-i", "de.csv", "-o", "back.po"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Engtool(dir, {"po-import", "s.eng", "back.po", "back.eng"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get("back.eng"), Packed(translated)) << Get("back.po");
}

TEST_F(EngtoolPipelineTest, ManyErrorsEndWithACountOfTheRest)
{
    Put("x.eng", Packed({"Open"}));
    std::vector<Message> messages;
    for (int k = 1; k <= 30; ++k)
        messages.push_back({std::to_string(k), "x", "y"});
    Put("many.po", PoFile(messages));
    Result r = Engtool(dir, {"po-import", "x.eng", "many.po", "out.eng"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Lines(r.err), 21) << r.err;
    EXPECT_NE(r.err.find("engtool: many.po: entry 20: no such entry"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("entry 21:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nengtool: and 10 more errors\n"), std::string::npos) << r.err;
}

TEST_F(EngtoolPipelineTest, VersionAndHelpOfEachCommand)
{
    Result r = Engtool(dir, {"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "engtool " LEXIVANE_VERSION "\n");
    for (const char *command : {"dump", "build", "check", "merge", "po-export", "po-import"}) {
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{command, "--help"}, std::vector<std::string>{"help", command}}) {
            r = Engtool(dir, args);
            EXPECT_EQ(r.code, 0) << command;
            EXPECT_EQ(r.out.rfind(std::string("usage: engtool ") + command + " ", 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        }
        r = Engtool(dir, {"--help"});
        EXPECT_NE(r.out.find(std::string("engtool ") + command + " "), std::string::npos) << r.out;
    }
}

} // namespace
