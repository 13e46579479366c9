// The built engtool run as scripts and translators run it: exit codes, one
// line per error, nothing written on failure, "-" as stdout, and git showing
// entries through the textconv. The PO commands' own tests are in
// po_cli_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli_helpers.h"
#include "entry_helpers.h"
#include "test_files.h"

using namespace clitest;
using Texts = std::vector<std::string>;

namespace {

// Every case below must fail the same way: exit code 2, exactly one line on stderr holding each
// listed part, nothing on stdout, out.eng still holding its old bytes and no name added to or
// dropped from the folder, so no failing command may leave a partial or temporary file behind.
TEST_F(EngtoolCliTest, BadInputFailsWithOneLineNamingThePlaceAndWritesNothing)
{
    // Three entries, IDs 0000 to 0002, with 0001 empty; the PO files below name 0000 and 0002, and
    // "(3 entries)" in the unknown-ID message counts these.
    Put("good.eng", Packed({"Hello", "", "World"}));
    // Two offsets, 4 and 99, then "A" and a zero byte: a file of 6 bytes whose second entry would
    // begin at byte 99, so the reader refuses it.
    Put("bad.eng", U16(4) + U16(99) + "A" + std::string(1, '\0'));
    // 2,000 entries over one text of 40,000 bytes: 80 MB of copies from a
    // file of 44 KB, past what the reader copies (64 MiB for a small file).
    std::string repeating;
    // Each of the 2000 offsets is 4000, the end of the 4000-byte table, so every entry points at
    // the same 40,000-byte text; 1677 copies come to 67,080,000 bytes and the 1678th (entry 1677)
    // passes 67,108,864, the entry the message names.
    for (int k = 0; k < 2000; ++k)
        repeating += U16(4000);
    // The same bytes are fed on stdin below, so both paths must report the same limit.
    Put("repeating.eng", repeating + std::string(40000, 'r') + std::string(1, '\0'));
    // Every build and po-import case writes to this file, and the loop checks after each run that
    // it still holds these bytes.
    Put("out.eng", "previous bytes");
    Put("ids.txt", "0000\ta\n0002\tb\n");
    // Column 8 is the CJK character: "0000" takes columns 1 to 4, the tab 5, "a" 6 and "b" 7.
    Put("wide.txt", "0000\tab\xE4\xB8\xAD\n");
    // Packed, entry 0000 starts at byte 4 and takes 70,001 bytes with its zero, so entry 0001
    // would begin at 70,005, which is 4470 past 65,535.
    Put("large.txt", "0000\t" + std::string(70000, 'x') + "\n0001\ty\n");
    Put("syntax.po", "msgid \"\"\nmsgstr \"\"\n\nmsgctxt \"0000\"\nmsgid \"Hello\nmsgstr \"x\"\n");
    Put("unknown.po", PoFile({{"0007", "Hello", "Hallo"}}));
    Put("notanid.po", PoFile({{"Hello", "Hello", "Hallo"}}));
    Put("repeated.po", PoFile({{"0000", "Hello", "Hallo"}, {"0", "Hello!", "Hallo!"}}));
    // Entry 0002 holds "World", so a msgid of "Earth" is stale.
    Put("mismatch.po", PoFile({{"0000", "Hello", "Hallo"}, {"0002", "Earth", "Erde"}}));
    Put("noctx.po", PoFile({{"", "Hello", "Hallo"}}));
    Put("latin1.po", PoFile({{"0000", "Hello", "Hall\xF6"}}, "ISO-8859-1"));
    // "Ha" then U+4E2D: the refused character is character 3 of the msgstr.
    Put("chinese.po", PoFile({{"0000", "Hello", "Ha\xE4\xB8\xAD"}}));
    Put("zero.po", "msgctxt \"0000\"\nmsgid \"Hello\"\nmsgstr \"Zeile 1\\0Zeile 2\"\n");
    Put("domain.po", PoFile({{"0000", "Hello", "Hallo"}}) + "\ndomain \"other\"\n\nmsgctxt \"0002\"\nmsgid " +
                         "\"World\"\nmsgstr \"Welt\"\n");
    // Of the four characters, 1 and 4 are outside Windows-1252, while character 2 (U+00F3) and "d"
    // are inside it, so only those two are listed.
    Put("twochars.po", PoFile({{"0000", "Hello", "\u0141\u00F3d\u017A"}}));
    // The msgstr for 0002 carries backslash sequences that the msgid "World" has none of; the
    // message points to --escapes-as-is.
    Put("doubled.po", PoFile({{"0000", "Hello", "Hallo"}, {"0002", "World", "W\\\\elt\\a"}}));
    // The entry begins with a real bell byte, while spelt.po's msgid spells it out as a backslash
    // and a letter.
    Put("bell.eng", Packed({"\aHello"}));
    Put("spelt.po", PoFile({{"0000", "\\aHello", "\\aHallo"}}));
    Put("otherref.po", "msgid \"\"\nmsgstr \"\"\n\n#: old.eng:0\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n");
    // good.eng has only entries 0 to 2, so a reference to entry 9 matches none.
    Put("farref.po", "msgid \"\"\nmsgstr \"\"\n\n#: good.eng:9\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n");
    Put("tworefs.po", "msgid \"\"\nmsgstr \"\"\n\n#: good.eng:0 good.eng:2\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n");
    // U+202F is a look-alike of a space that only --fold would take.
    Put("narrow.po", PoFile({{"0000", "Hello", "Hallo\u202F!"}}));
    Put("plural.po", "msgctxt \"0000\"\nmsgid \"Hello\"\nmsgid_plural \"Hellos\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n");
    // Short names for the ENG input and the output that many cases share.
    std::string g = File("good.eng"), o = File("out.eng");
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string input;
        std::vector<std::string> says; // parts of the one line on stderr
    };
    const Case cases[] = {
        {"dump of a missing file", {"dump", File("missing.eng")}, "", {"missing.eng: no such file"}},
        {"dump of a malformed file",
         {"dump", File("bad.eng")},
         "",
         {"bad.eng: the reader refuses it: entry 0001 begins at byte 99"}},
        {"check of a missing file", {"check", File("missing.eng")}, "", {"missing.eng: no such file"}},
        {"check of a file whose entries repeat a long text",
         {"check", File("repeating.eng")},
         "",
         {"repeating.eng: the reader refuses it: its 2000 entries' texts come to more than 67108864 bytes by entry "
          "1677"}},
        {"dump of the same from stdin",
         {"dump", "-"},
         repeating + std::string(40000, 'r') + std::string(1, '\0'),
         {"<stdin>: the reader refuses it: its 2000 entries' texts come to more than 67108864 bytes by entry 1677"}},
        {"build with IDs out of order", {"build", File("ids.txt"), o}, "", {"ids.txt:2:1: ", "0001 comes here"}},
        {"build from stdin with IDs out of order", {"build", "-", o}, "0000\ta\n0000\tb\n", {"<stdin>:2:1: "}},
        {"build of a character outside Windows-1252", {"build", File("wide.txt"), o}, "", {"wide.txt:1:8: ", "U+4E2D"}},
        {"build of a missing text", {"build", File("missing.txt"), o}, "", {"missing.txt: no such file"}},
        {"build of a folder", {"build", dir.Path(), o}, "", {"not a regular file"}},
        {"build with an ID line missing",
         {"build", "-", o},
         "0000\ta\n0003\tb\n",
         {"<stdin>:2:1: ID 0003 where 0001 comes here: the line of entry 0001 (and those up to 0002) is missing"}},
        {"build of a look-alike without --fold",
         {"build", "-", o},
         "0000\ta\u202Fb\n",
         {"<stdin>:1:7: character U+202F is not in Windows-1252"}},
        {"build of a blank line between entries", {"build", "-", o}, "0000\ta\n\n0001\tb\n", {"<stdin>:2:1: "}},
        {"build appending after a long last entry",
         {"build", "-", o},
         "0000\ta\n0001\t" + std::string(65600, 'x') + "\n0002\tnew\n",
         {"entry 0002 would begin at byte 65609, 74 bytes past 65535", "must shrink by that much",
          "the longest text before it is entry 0001, 65601 bytes"}},
        {"build of too much text",
         {"build", File("large.txt"), o},
         "",
         {"out.eng: Too much text to fit in an ENG file: entry 0001 would begin at byte 70005, 4470 bytes past "
          "65535"}},
        {"build of an endless input", {"build", "/dev/zero", o}, "", {"/dev/zero: more than 64 MiB", "refused"}},
        {"po-import of an endless PO file", {"po-import", g, "/dev/zero", o}, "", {"/dev/zero: more than 64 MiB"}},
        {"po-import with both inputs on stdin",
         {"po-import", "-", "-", o},
         "",
         {"engtool: FILE.eng and IN.po cannot both be stdin"}},
        {"po-import of a zero byte in a msgstr",
         {"po-import", g, File("zero.po"), o},
         "",
         {"zero.po:3: entry 0000: the msgstr holds a zero byte"}},
        {"po-import of a domain directive",
         {"po-import", g, File("domain.po"), o},
         "",
         {"domain.po: entry 0002: under the directive 'domain \"other\"'"}},
        {"po-import of several characters outside Windows-1252",
         {"po-import", g, File("twochars.po"), o},
         "",
         {"twochars.po:4: entry 0000: ", "character 1 '\u0141' (U+0141), character 4 '\u017A' (U+017A)"}},
        {"check of a refused file", {"check", File("bad.eng")}, "", {"bad.eng: the reader refuses it: entry 0001"}},
        {"check of a refused file on stdin", {"check", "-"}, Get("bad.eng"), {"<stdin>: the reader refuses it"}},
        {"dump of a folder", {"dump", dir.Path()}, "", {"not a regular file"}},
        {"po-export of a missing file",
         {"po-export", File("missing.eng"), File("out.po")},
         "",
         {"missing.eng: no such file"}},
        {"po-export of a malformed file", {"po-export", File("bad.eng")}, "", {"bad.eng: the reader refuses it"}},
        {"po-import of a PO syntax error",
         {"po-import", g, File("syntax.po"), o},
         "",
         {"syntax.po:6: ", "end-of-line within string"}},
        {"po-import of a missing PO file", {"po-import", g, File("missing.po"), o}, "", {"missing.po: no such file"}},
        {"po-import into a missing ENG file",
         {"po-import", File("missing.eng"), File("unknown.po"), o},
         "",
         {"missing.eng: no such file"}},
        {"po-import of an unknown ID",
         {"po-import", g, File("unknown.po"), o},
         "",
         {"unknown.po:4: entry 0007: no such entry", "(3 entries)"}},
        {"po-import of a context that is no ID",
         {"po-import", g, File("notanid.po"), o},
         "",
         {"notanid.po:4: entry Hello: no such entry"}},
        {"po-import of a repeated ID",
         {"po-import", g, File("repeated.po"), o},
         "",
         {"repeated.po:8: entry 0000: a second message"}},
        {"po-import of a stale msgid",
         {"po-import", g, File("mismatch.po"), o},
         "",
         {"mismatch.po:8: entry 0002: the msgid \"Earth\" no longer matches", "now \"World\""}},
        {"po-import of a msgstr whose backslashes its msgid lacks",
         {"po-import", g, File("doubled.po"), o},
         "",
         {"doubled.po:8: entry 0002: the msgstr holds \\\\, \\a spelt out (a backslash and a character; written "
          "\\\\\\\\, \\\\a in the PO file), which its msgid does not",
          "--escapes-as-is"}},
        {"po-import of a msgid with the bell spelt out",
         {"po-import", File("bell.eng"), File("spelt.po"), o},
         "",
         {"spelt.po:4: entry 0000: the msgid \"\\\\aHello\" spells the entry's control bytes out as escapes"}},
        {"po-import of a message whose reference names another table",
         {"po-import", g, File("otherref.po"), o},
         "",
         {"otherref.po:5: the message \"Hello\" has no msgctxt naming its entry, and no reference names good.eng "
          "(it has old.eng); --name gives"}},
        {"po-import of a message whose reference names no entry",
         {"po-import", g, File("farref.po"), o},
         "",
         {"farref.po:5: the message \"Hello\" has no msgctxt naming its entry, and its reference good.eng:9 names "
          "no entry"}},
        {"po-import of a message whose references name two entries",
         {"po-import", g, File("tworefs.po"), o},
         "",
         {"tworefs.po:5: ", "its references name 2 entries of good.eng"}},
        {"po-import of a look-alike without --fold",
         {"po-import", g, File("narrow.po"), o},
         "",
         {"narrow.po:4: entry 0000: ", "(U+202F) (--fold takes look-alikes"}},
        {"po-import of a message without msgctxt",
         {"po-import", g, File("noctx.po"), o},
         "",
         {"noctx.po:4: the message \"Hello\" has no msgctxt naming its entry or a reference good.eng:ID"}},
        {"po-import of another charset",
         {"po-import", g, File("latin1.po"), o},
         "",
         {"latin1.po: the charset is ISO-8859-1"}},
        {"po-import of a translation outside Windows-1252",
         {"po-import", g, File("chinese.po"), o},
         "",
         {"chinese.po:4: entry 0000: the msgstr holds what Windows-1252 cannot: character 3 '\u4E2D' (U+4E2D)"}},
        {"po-import of plural forms",
         {"po-import", g, File("plural.po"), o},
         "",
         {"plural.po:1: entry 0000: plural forms"}},
        {"no command", {}, "", {"engtool: no command"}},
        {"unknown command", {"frob", g}, "", {"engtool: unknown command 'frob' (engtool --help"}},
        {"mistyped command", {"po-inport", g}, "", {"engtool: unknown command 'po-inport'; did you mean 'po-import'?"}},
        {"letters swapped", {"dupm", g}, "", {"engtool: unknown command 'dupm'; did you mean 'dump'?"}},
        {"export without po-", {"export", g}, "", {"engtool: unknown command 'export'; did you mean 'po-export'?"}},
        {"import without po-", {"import", g}, "", {"engtool: unknown command 'import'; did you mean 'po-import'?"}},
        {"an option's value missing",
         {"po-export", g, "--name"},
         "",
         {"engtool: unknown option '--name' for po-export"}},
        {"unknown option", {"dump", "--textconf", g}, "", {"engtool: unknown option '--textconf' for dump"}},
        {"an option after --", {"dump", "--", "--textconv"}, "", {"engtool: --textconv: no such file"}},
        {"wrong number of arguments", {"build", g}, "", {"engtool: wrong number of arguments for build"}},
    };
    // The names taken before any run are compared after each case, so a stray temporary or output
    // file is caught.
    std::vector<std::string> before = dir.Names();
    for (const Case &c : cases) {
        Result r = Engtool(dir, c.args, c.input);
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.err;
        // Even inputs with several faults must give one line here; build's multi-line report is
        // covered further down.
        EXPECT_EQ(Lines(r.err), 1) << c.what << "\n" << r.err;
        for (const std::string &part : c.says)
            EXPECT_NE(r.err.find(part), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        // Checked for every case, including those without an output argument, so no command writes
        // out.eng by accident.
        EXPECT_EQ(Get("out.eng"), "previous bytes") << c.what;
        EXPECT_EQ(dir.Names(), before) << c.what;
    }
}

// dump and build must be inverses: dumping a file with every byte value and building the dump back
// yields identical bytes.
TEST_F(EngtoolCliTest, EveryByteRoundTripsThroughDumpAndBuild)
{
    Texts texts = testentries::EveryByte();
    Put("every.eng", Packed(texts));
    Result dump = Engtool(dir, {"dump", File("every.eng")});
    ASSERT_EQ(dump.code, 0) << dump.err;
    // Control bytes come out as \xNN escapes; the first two lines, 10 bytes each, show entries
    // 0000 and 0001.
    EXPECT_EQ(dump.out.substr(0, 20), "0000\t\\x01\n0001\t\\x02\n");
    // The dump goes in through stdin, so "-" as an input is exercised too.
    Result build = Engtool(dir, {"build", "-", File("built.eng")}, dump.out);
    ASSERT_EQ(build.code, 0) << build.err;
    EXPECT_EQ(Get("built.eng"), Get("every.eng"));

    // A file the editor would not write comes back in the packed form:
    // shared bytes, a gap and an odd first offset.
    Put("loose.eng", U16(5) + U16(6) + "?" + "AB" + std::string(1, '\0') + "??");
    dump = Engtool(dir, {"dump", File("loose.eng")});
    ASSERT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out, "0000\tAB\n0001\tB\n");
    Put("loose.txt", dump.out);
    // Rebuilding over the same file gives the packed form, with no gap, sharing or trailing bytes,
    // rather than the original layout.
    build = Engtool(dir, {"build", File("loose.txt"), File("loose.eng")});
    ASSERT_EQ(build.code, 0) << build.err;
    EXPECT_EQ(Get("loose.eng"), Packed({"AB", "B"}));
}

TEST_F(EngtoolCliTest, CheckExitsZeroOnlyForThePackedForm)
{
    // 6 bytes of offsets plus "A", "" and "BC" with their zeros (2 + 1 + 3) make the 12 bytes
    // reported.
    Put("packed.eng", Packed({"A", "", "BC"}));
    // Entry 0001 at byte 5 is the tail of entry 0000's "AB": readable, but not packed, so check
    // exits 1 and prints the finding on stdout.
    Put("shared.eng", U16(4) + U16(5) + "AB" + std::string(1, '\0'));
    // Offset 9 lies past the end of a 6-byte file.
    Put("refused.eng", U16(4) + U16(9) + "A" + std::string(1, '\0'));
    Result r = Engtool(dir, {"check", File("packed.eng")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, File("packed.eng") + ": packed, 3 entries, 12 bytes\n");
    r = Engtool(dir, {"check", File("shared.eng")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, File("shared.eng") + ": entry 0001 shares bytes with entry 0000\n");
    // A file the reader refuses is no difference but unusable input: exit 2,
    // the reason on stderr, as for every other command.
    r = Engtool(dir, {"check", File("refused.eng")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "engtool: " + File("refused.eng") +
                         ": the reader refuses it: entry 0001 begins at byte 9, at or past the end of the file "
                         "(6 bytes)\n");
    EXPECT_EQ(r.out, "");
}

// "-" as an output is stdout, with the bytes the file would get; no file
// named "-" appears. po-import's count then goes to stderr.
TEST_F(EngtoolCliTest, DashAsAnOutputIsStdout)
{
    // The text and the ENG file hold the same two entries, so building x.txt to stdout must give
    // x.eng's bytes.
    Put("x.txt", "0000\tHello\n0001\tWorld\n");
    Put("x.eng", Packed({"Hello", "World"}));
    Put("de.po", PoFile({{"0001", "World", "Welt"}}));
    // With no output argument po-export already writes to stdout; "-" must give exactly the same
    // text.
    Result plain = Engtool(dir, {"po-export", File("x.eng")});
    ASSERT_EQ(plain.code, 0) << plain.err;
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string input, out, err;
    };
    const Case cases[] = {
        {"build", {"build", File("x.txt"), "-"}, "", Packed({"Hello", "World"}), ""},
        {"build from stdin, with a line feed and 1A",
         {"build", "-", "-"},
         "0000\ta\\nb\\x1A\n",
         Packed({"a\nb\x1A"}),
         ""},
        {"po-export", {"po-export", File("x.eng"), "-"}, "", plain.out, ""},
        {"po-import",
         {"po-import", File("x.eng"), File("de.po"), "-"},
         "",
         Packed({"Hello", "Welt"}),
         "<stdout>: 1 of 2 entries translated (0 fuzzy, 0 untranslated and 0 stale messages left out; 1 entries with "
         "no message)\n"},
    };
    std::vector<std::string> before = dir.Names();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Engtool(dir, c.args, c.input);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // No file named "-" may appear.
        EXPECT_EQ(dir.Names(), before);
        // po-import reads x.eng and writes to "-", so x.eng itself must stay as it was.
        EXPECT_EQ(Get("x.eng"), Packed({"Hello", "World"}));
    }
}

// The textconv that the engtool guide gives makes git show entries as text.
TEST_F(EngtoolCliTest, GitDiffShowsTheChangedEntryThroughTheTextconv)
{
    std::string repo = File("repo");
    // HOME points at the test folder and the system config is skipped, so no user or machine git
    // settings change the diff; LC_ALL=C keeps git's output in one form.
    const std::vector<std::string> env = {"HOME=" + dir.Path(), "GIT_CONFIG_NOSYSTEM=1", "LC_ALL=C"};
    // Each call is prefixed with "git -C repo"; after that insertion args[3] is the git
    // subcommand, named when a call fails.
    auto git = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"git", "-C", repo});
        Result r = RunProgram(dir, args, "", env);
        EXPECT_EQ(r.code, 0) << args[3] << ": " << r.err;
        return r;
    };
    ASSERT_EQ(RunProgram(dir, {"git", "init", "-q", repo}, "", env).code, 0);
    git({"config", "user.name", "Test"});
    git({"config", "user.email", "test@example.org"});
    // git hands the textconv string to the shell, so the tool's path is single-quoted to survive
    // spaces.
    git({"config", "diff.eng.textconv", "'" + std::string(ENGTOOL) + "' dump"}); // run by the shell
    // This maps every .eng file to the "eng" diff driver configured above.
    ASSERT_TRUE(WriteBytes(repo + "/.gitattributes", "*.eng diff=eng\n"));
    ASSERT_TRUE(WriteBytes(repo + "/strings.eng", Packed({"Open", "Save", "Quit"})));
    git({"add", "."});
    git({"commit", "-q", "-m", "strings"});
    // Entry 0001 gains the byte E2, which the dump shows as U+00E2 in UTF-8.
    ASSERT_TRUE(WriteBytes(repo + "/strings.eng", Packed({"Open", "Save as\xE2", "Quit"})));
    Result diff = git({"diff"});
    // A changed entry must show as a removed and an added line for its ID.
    EXPECT_NE(diff.out.find("\n-0001\tSave\n+0001\tSave as\u00E2\n"), std::string::npos) << diff.out;
    // An unchanged entry appears as a context line beginning with a space.
    EXPECT_NE(diff.out.find("\n 0000\tOpen\n"), std::string::npos) << diff.out;
    // "Binary" would mean git compared raw bytes and never ran the textconv.
    EXPECT_EQ(diff.out.find("Binary"), std::string::npos) << diff.out;
}

// The bash completion in a plain bash: no bash-completion package, no
// extglob. Each candidate comes once, folders included.
TEST_F(EngtoolCliTest, CompletionWorksInAPlainBashAndListsEachCandidateOnce)
{
    // The completion script is found from this source file's path, cut at "/tests/", so the test
    // uses the script from the same source tree.
    std::string script = __FILE__;
    script = script.substr(0, script.rfind("/tests/")) + "/packaging/completion/engtool.bash";
    // In a folder of their own, apart from the streams' files.
    ASSERT_EQ(mkdir(File("files").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(File("files/sub").c_str(), 0700), 0);
    // The empty files cover each extension the completion filters on, and "e f.eng" checks that a
    // name with a space comes back as one candidate.
    for (const char *name : {"a.eng", "b.po", "c.pot", "d.txt", "e f.eng"})
        Put(std::string("files/") + name, "");
    // $1 is the completion script and $2 the typed line. A trailing space adds an empty word, so
    // the next word is completed; the candidates are sorted and joined with "|", which makes
    // duplicates visible and gives "|" alone when COMPREPLY is empty.
    const std::string complete = "cd files && shopt -u extglob; . \"$1\"; read -r -a COMP_WORDS <<<\"$2\"; "
                                 "[[ $2 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                 "_engtool engtool \"${COMP_WORDS[COMP_CWORD]}\"; "
                                 "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' '|'";
    struct Case {
        const char *typed, *offered;
    };
    // After an ENG argument, po-export offers .po and .pot files, po-import only .po; dump offers
    // only .eng; commands taking any file offer everything; folders are always offered.
    const Case cases[] = {
        {"engtool po-export a.eng ", "b.po|c.pot|sub|"},
        {"engtool po-import a.eng ", "b.po|sub|"},
        {"engtool dump ", "a.eng|e f.eng|sub|"},
        {"engtool build ", "a.eng|b.po|c.pot|d.txt|e f.eng|sub|"},
        {"engtool merge ", "a.eng|b.po|c.pot|d.txt|e f.eng|sub|"},
        {"engtool po-import --fo", "--fold|--formats-as-is|"},
        {"engtool du", "dump|"},
        {"engtool mergetool ", "a.eng|b.po|c.pot|d.txt|e f.eng|sub|"},
        {"engtool status a.eng ", "b.po|sub|"},
        {"engtool status --j", "--json|"},
        {"engtool git-setup --g", "--global|"},
        {"engtool git-setup ", "|"},
    };
    for (const Case &c : cases) {
        // --norc and --noprofile keep any completion setup of the user out; "bash" fills $0, so
        // the script and the typed line arrive as $1 and $2.
        Result r = RunProgram(dir, {"bash", "--norc", "--noprofile", "-c", complete, "bash", script, c.typed});
        EXPECT_EQ(r.code, 0) << c.typed << ": " << r.err;
        EXPECT_EQ(r.out, c.offered) << c.typed;
    }
}

// dump --textconv names a file by its own name, not git's temporary one.
TEST_F(EngtoolCliTest, TextconvNamesTheFileWithoutGitsTemporaryPrefix)
{
    // The name carries a prefix like the one git gives its temporary files, and the bytes are
    // refused, so the textconv must still exit 0 and name the file as s.eng in its comment line.
    Put("Ab12Cd_s.eng", U16(4) + U16(99) + "A" + std::string(1, '\0'));
    // TMPDIR is the test folder, so the file lies in the temporary folder as git's copies would.
    Result r = RunProgram(dir, {ENGTOOL, "dump", "--textconv", File("Ab12Cd_s.eng")}, "", {"TMPDIR=" + dir.Path()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("# engtool: s.eng: the reader refuses it", 0), 0u) << r.out;
    // git 2.25 and later: a folder of its own for each blob.
    ASSERT_EQ(mkdir(File("git-blob-Xy12Zq").c_str(), 0700), 0);
    Put("git-blob-Xy12Zq/s.eng", Get("Ab12Cd_s.eng"));
    r = RunProgram(dir, {ENGTOOL, "dump", "--textconv", File("git-blob-Xy12Zq/s.eng")}, "", {"TMPDIR=" + dir.Path()});
    EXPECT_EQ(r.out.rfind("# engtool: s.eng: the reader refuses it", 0), 0u) << r.out;
}

} // namespace

// build reports every faulty line, one line each: a missing, a repeated and a
// broken line are one fault each, and past 20 the rest are counted.
TEST_F(EngtoolCliTest, BuildReportsEveryFaultyLineUpTo20)
{
    Put("out.eng", "previous bytes");
    Put("three.txt", "0000\tOpen\n0002\tSave\n0003\tbad \\q escape\n0003\tagain\n0004\tQuit\n");
    Result r = Engtool(dir, {"build", "three.txt", "out.eng"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "engtool: three.txt:2:1: ID 0002 where 0001 comes here: the line of entry 0001 is missing (IDs "
                     "run 0, 1, 2, ... without a gap; a line of the ID alone is an empty entry)\n"
                     "engtool: three.txt:3:10: unknown escape; the escapes are \\t, \\n, \\r, \\\\ and \\xNN\n"
                     "engtool: three.txt:4:1: ID 0003 out of order: entry 0003 came on an earlier line, and 0004 "
                     "comes here\n");
    // Even with several faults, the output file keeps its old bytes.
    EXPECT_EQ(Get("out.eng"), "previous bytes");

    std::string text;
    for (int k = 0; k < 30; ++k)
        text += std::string(k < 10 ? "000" : "00") + std::to_string(k) + (k % 6 == 5 ? "\tfine\n" : "\t\\q\n");
    Put("many.txt", text);
    r = Engtool(dir, {"build", "many.txt", "out.eng"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Lines(r.err), 21) << r.err;
    EXPECT_EQ(r.err.rfind("engtool: many.txt:1:6: unknown escape", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("engtool: many.txt:23:6: unknown escape"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.rfind("engtool:")), "engtool: and 5 more errors\n");
    EXPECT_EQ(Get("out.eng"), "previous bytes");
}
