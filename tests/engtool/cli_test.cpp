// The built engtool run as scripts and translators run it: exit codes, one
// line per error, nothing written on failure, and gettext's own tools and git
// as the programs on the other side.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "cli_helpers.h"
#include "entry_helpers.h"
#include "test_files.h"

using namespace clitest;
using Texts = std::vector<std::string>;

namespace {

class EngtoolCliTest : public ::testing::Test {
protected:
    testfiles::TempDir dir;

    std::string File(const std::string &name) const { return dir.File(name); }
    void Put(const std::string &name, const std::string &bytes) { ASSERT_TRUE(WriteBytes(File(name), bytes)); }
    std::string Get(const std::string &name) const { return ReadBytes(File(name)).value_or("<no file>"); }

    // po-export of eng into pot, and gettext's own check of the template.
    void Export(const std::string &eng, const std::string &pot)
    {
        Result r = Engtool(dir, {"po-export", File(eng), File(pot)});
        ASSERT_EQ(r.code, 0) << r.err;
        r = RunProgram(dir, {"msgfmt", "--check", "-o", "/dev/null", File(pot)});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    }
};

TEST_F(EngtoolCliTest, BadInputFailsWithOneLineNamingThePlaceAndWritesNothing)
{
    Put("good.eng", Packed({"Hello", "", "World"}));
    Put("bad.eng", U16(4) + U16(99) + "A" + std::string(1, '\0'));
    Put("out.eng", "previous bytes");
    Put("ids.txt", "0000\ta\n0002\tb\n");
    Put("wide.txt", "0000\tab\xE4\xB8\xAD\n");
    Put("large.txt", "0000\t" + std::string(70000, 'x') + "\n0001\ty\n");
    Put("syntax.po", "msgid \"\"\nmsgstr \"\"\n\nmsgctxt \"0000\"\nmsgid \"Hello\nmsgstr \"x\"\n");
    Put("unknown.po", PoFile({{"0007", "Hello", "Hallo"}}));
    Put("notanid.po", PoFile({{"Hello", "Hello", "Hallo"}}));
    Put("repeated.po", PoFile({{"0000", "Hello", "Hallo"}, {"0", "Hello!", "Hallo!"}}));
    Put("mismatch.po", PoFile({{"0000", "Hello", "Hallo"}, {"0002", "Earth", "Erde"}}));
    Put("noctx.po", PoFile({{"", "Hello", "Hallo"}}));
    Put("latin1.po", PoFile({{"0000", "Hello", "Hall\xF6"}}, "ISO-8859-1"));
    Put("chinese.po", PoFile({{"0000", "Hello", "Ha\xE4\xB8\xAD"}}));
    Put("zero.po", "msgctxt \"0000\"\nmsgid \"Hello\"\nmsgstr \"Zeile 1\\0Zeile 2\"\n");
    Put("domain.po", PoFile({{"0000", "Hello", "Hallo"}}) + "\ndomain \"other\"\n\nmsgctxt \"0002\"\nmsgid " +
                         "\"World\"\nmsgstr \"Welt\"\n");
    Put("twochars.po", PoFile({{"0000", "Hello", "\u0141\u00F3d\u017A"}}));
    Put("plural.po", "msgctxt \"0000\"\nmsgid \"Hello\"\nmsgid_plural \"Hellos\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n");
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
        {"build with IDs out of order", {"build", File("ids.txt"), o}, "", {"ids.txt:2:1: ", "0001 comes here"}},
        {"build from stdin with IDs out of order", {"build", "-", o}, "0000\ta\n0000\tb\n", {"<stdin>:2:1: "}},
        {"build of a character outside Windows-1252", {"build", File("wide.txt"), o}, "", {"wide.txt:1:8: ", "U+4E2D"}},
        {"build of a missing text", {"build", File("missing.txt"), o}, "", {"missing.txt: cannot be opened"}},
        {"build of too much text",
         {"build", File("large.txt"), o},
         "",
         {"out.eng: Too much text to fit in an ENG file: entry 0001 would begin at byte 70005, 4470 bytes past "
          "65535"}},
        {"build of an endless input", {"build", "/dev/zero", o}, "", {"/dev/zero: more than 64 MiB", "refused"}},
        {"po-import of an endless PO file", {"po-import", g, "/dev/zero", o}, "", {"/dev/zero: more than 64 MiB"}},
        {"po-import with both inputs on stdin", {"po-import", "-", "-", o}, "", {"cannot both be stdin"}},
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
         {"twochars.po: entry 0000: ", "character 1 '\u0141' (U+0141), character 4 '\u017A' (U+017A)"}},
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
        {"po-import of a missing PO file",
         {"po-import", g, File("missing.po"), o},
         "",
         {"missing.po: cannot be opened"}},
        {"po-import into a missing ENG file",
         {"po-import", File("missing.eng"), File("unknown.po"), o},
         "",
         {"missing.eng: no such file"}},
        {"po-import of an unknown ID",
         {"po-import", g, File("unknown.po"), o},
         "",
         {"unknown.po: entry 0007: no such entry", "(3 entries)"}},
        {"po-import of a context that is no ID",
         {"po-import", g, File("notanid.po"), o},
         "",
         {"notanid.po: entry Hello: no such entry"}},
        {"po-import of a repeated ID",
         {"po-import", g, File("repeated.po"), o},
         "",
         {"repeated.po: entry 0000: a second message"}},
        {"po-import of a stale msgid",
         {"po-import", g, File("mismatch.po"), o},
         "",
         {"mismatch.po: entry 0002: the msgid \"Earth\" no longer matches", "now \"World\""}},
        {"po-import of a message without msgctxt",
         {"po-import", g, File("noctx.po"), o},
         "",
         {"noctx.po: the message \"Hello\" has no msgctxt"}},
        {"po-import of another charset",
         {"po-import", g, File("latin1.po"), o},
         "",
         {"latin1.po: the charset is ISO-8859-1"}},
        {"po-import of a translation outside Windows-1252",
         {"po-import", g, File("chinese.po"), o},
         "",
         {"chinese.po: entry 0000: the msgstr holds what Windows-1252 cannot: character 3 '\u4E2D' (U+4E2D)"}},
        {"po-import of plural forms",
         {"po-import", g, File("plural.po"), o},
         "",
         {"plural.po: entry 0000: plural forms"}},
        {"no command", {}, "", {"engtool: no command"}},
        {"unknown command", {"frob", g}, "", {"engtool: unknown command 'frob' (engtool --help"}},
        {"mistyped command", {"po-inport", g}, "", {"engtool: unknown command 'po-inport'; did you mean 'po-import'?"}},
        {"unknown option", {"dump", "--textconf", g}, "", {"engtool: unknown option '--textconf' for dump"}},
        {"an option after --", {"dump", "--", "--textconv"}, "", {"engtool: --textconv: no such file"}},
        {"wrong number of arguments", {"build", g}, "", {"engtool: wrong number of arguments for build"}},
    };
    std::vector<std::string> before = dir.Names();
    for (const Case &c : cases) {
        Result r = Engtool(dir, c.args, c.input);
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << c.what << "\n" << r.err;
        for (const std::string &part : c.says)
            EXPECT_NE(r.err.find(part), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(Get("out.eng"), "previous bytes") << c.what;
        EXPECT_EQ(dir.Names(), before) << c.what;
    }
}

TEST_F(EngtoolCliTest, EveryByteRoundTripsThroughDumpAndBuild)
{
    Texts texts = testentries::EveryByte();
    Put("every.eng", Packed(texts));
    Result dump = Engtool(dir, {"dump", File("every.eng")});
    ASSERT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out.substr(0, 20), "0000\t\\x01\n0001\t\\x02\n");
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
    build = Engtool(dir, {"build", File("loose.txt"), File("loose.eng")});
    ASSERT_EQ(build.code, 0) << build.err;
    EXPECT_EQ(Get("loose.eng"), Packed({"AB", "B"}));
}

TEST_F(EngtoolCliTest, CheckExitsZeroOnlyForThePackedForm)
{
    Put("packed.eng", Packed({"A", "", "BC"}));
    Put("shared.eng", U16(4) + U16(5) + "AB" + std::string(1, '\0'));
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

// gettext's own tools check and fill the template; its reader takes back
// what its writer wrote.
TEST_F(EngtoolCliTest, EveryByteRoundTripsThroughPoExportAndImport)
{
    Texts texts = testentries::EveryByte();
    Put("every.eng", Packed(texts));
    ASSERT_NO_FATAL_FAILURE(Export("every.eng", "every.pot"));
    std::string pot = Get("every.pot");
    EXPECT_NE(pot.find("charset=UTF-8"), std::string::npos);
    // Every entry is a message, the empty one too, with its reference.
    EXPECT_NE(pot.find("#: every.eng:256\nmsgctxt \"0256\"\nmsgid \"\"\n"), std::string::npos);
    EXPECT_NE(pot.find("#: every.eng:0\nmsgctxt \"0000\"\n"), std::string::npos);

    // The same through stdout.
    Result r = Engtool(dir, {"po-export", File("every.eng")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, pot);

    // msgen takes each msgid as its translation: the file comes back as it was.
    r = RunProgram(dir, {"msgen", "-o", File("en.po"), File("every.pot")});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Engtool(dir, {"po-import", File("every.eng"), File("en.po"), File("en.eng")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get("en.eng"), Get("every.eng"));

    // A translation of every entry but the empty one: each text within
    // guillemets (AB and BB in Windows-1252).
    std::vector<Message> messages;
    Texts translated = texts;
    for (size_t k = 0; k + 1 < texts.size(); ++k) {
        char id[24];
        snprintf(id, sizeof id, "%04zu", k);
        translated[k] = "\xAB" + texts[k] + "\xBB";
        messages.push_back({id, PoText(texts[k]), PoText(translated[k])});
    }
    Put("every.po", PoFile(messages));
    r = Engtool(dir, {"po-import", File("every.eng"), File("every.po"), File("every.eng")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              File("every.eng") + ": 256 of 257 entries translated (0 fuzzy and 0 untranslated messages left out)\n");
    EXPECT_EQ(Get("every.eng"), Packed(translated));
}

// A translation kept up to date with gettext's tools: the changed entry
// turns fuzzy and keeps its new text; the rest is translated.
TEST_F(EngtoolCliTest, PoFilesEditedByMsgmergeAndMsgcatImport)
{
    Put("v1.eng", Packed({"Open", "Save", "", "Quit"}));
    Put("de.po", PoFile({{"0000", "Open", "\u00D6ffnen"}, {"0001", "Save", "Sichern"}, {"0003", "Quit", "Beenden"}}));
    Result r = Engtool(dir, {"po-import", File("v1.eng"), File("de.po"), File("de1.eng")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get("de1.eng"), Packed({"\xD6"
                                      "ffnen",
                                      "Sichern", "", "Beenden"}));

    Put("v2.eng", Packed({"Open", "Save as", "", "Quit"}));
    r = Engtool(dir, {"po-import", File("v2.eng"), File("de.po"), File("de2.eng")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "engtool: " + File("de.po") +
                         ": entry 0001: the msgid \"Save\" no longer matches the entry's text in " + File("v2.eng") +
                         ", now \"Save as\"; update the PO file from a fresh po-export with msgmerge, or import with "
                         "--skip-stale\n");
    // With --skip-stale the stale message is a warning and the rest is imported.
    r = Engtool(dir, {"po-import", "--skip-stale", File("v2.eng"), File("de.po"), File("de2.eng")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("entry 0001: the msgid \"Save\" no longer matches"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("skipped, the entry keeps its text"), std::string::npos) << r.err;
    EXPECT_EQ(Get("de2.eng"), Packed({"\xD6"
                                      "ffnen",
                                      "Save as", "", "Beenden"}));

    ASSERT_NO_FATAL_FAILURE(Export("v2.eng", "v2.pot"));
    r = RunProgram(dir, {"msgmerge", "--quiet", "-o", File("merged.po"), File("de.po"), File("v2.pot")});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_NE(Get("merged.po").find("#, fuzzy"), std::string::npos) << Get("merged.po");
    r = RunProgram(dir, {"msgcat", "-o", File("cat.po"), File("merged.po")});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Engtool(dir, {"po-import", File("v2.eng"), File("cat.po"), File("v2.eng")});
    ASSERT_EQ(r.code, 0) << r.err;
    // msgmerge takes the header, the other message with an empty msgid, as
    // a fuzzy match of the new empty entry: fuzzy, it stays out.
    EXPECT_EQ(r.out, File("v2.eng") + ": 2 of 4 entries translated (2 fuzzy and 0 untranslated messages left out)\n");
    EXPECT_EQ(Get("v2.eng"), Packed({"\xD6"
                                     "ffnen",
                                     "Save as", "", "Beenden"}));

    // Importing the same file again finds its translations in place.
    r = Engtool(dir, {"po-import", File("v2.eng"), File("cat.po"), File("v2.eng")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get("v2.eng"), Packed({"\xD6"
                                     "ffnen",
                                     "Save as", "", "Beenden"}));
}

// What po-export does to each kind of thing its output may name: a regular
// file gets the text and keeps its names, mode and owner; anything else is
// refused at once and left as it was.
TEST_F(EngtoolCliTest, PoExportWritesOnlyTheRegularFileItsOutputNames)
{
    Put("x.eng", Packed({"Hello", "World"}));
    Result plain = Engtool(dir, {"po-export", File("x.eng")});
    ASSERT_EQ(plain.code, 0) << plain.err;
    const std::string pot = plain.out;
    ASSERT_NE(pot.find("msgid \"World\""), std::string::npos) << pot;
    const bool privileged = testfiles::Privileged();
    struct stat null;
    ASSERT_EQ(stat("/dev/null", &null), 0);
    int fifoReader = -1;
    struct Case {
        const char *what;
        const char *out; // in dir
        std::function<void()> make;
        int code;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a link to a file", "link.po",
         [&] {
             Put("target.po", "old");
             ASSERT_EQ(symlink("target.po", File("link.po").c_str()), 0);
         },
         0,
         [&] {
             EXPECT_EQ(LinkTarget(File("link.po")), "target.po");
             EXPECT_EQ(Get("target.po"), pot);
         }},
        {"a FIFO nobody reads", "fifo.po", [&] { ASSERT_EQ(mkfifo(File("fifo.po").c_str(), 0600), 0); }, 2,
         [&] { EXPECT_EQ(KindAt(File("fifo.po")), S_IFIFO); }},
        {"a FIFO being read", "read.po",
         [&] {
             ASSERT_EQ(mkfifo(File("read.po").c_str(), 0600), 0);
             fifoReader = open(File("read.po").c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(fifoReader, 0);
         },
         2,
         [&] {
             char byte;
             EXPECT_EQ(read(fifoReader, &byte, 1), 0) << "bytes went into the FIFO";
             close(fifoReader);
             EXPECT_EQ(KindAt(File("read.po")), S_IFIFO);
         }},
        {"a link to /dev/null", "null.po", [&] { ASSERT_EQ(symlink("/dev/null", File("null.po").c_str()), 0); }, 2,
         [&] {
             struct stat now;
             ASSERT_EQ(stat("/dev/null", &now), 0);
             EXPECT_TRUE(S_ISCHR(now.st_mode));
             EXPECT_EQ(now.st_ino, null.st_ino);
             EXPECT_EQ(now.st_rdev, null.st_rdev);
             EXPECT_EQ(LinkTarget(File("null.po")), "/dev/null");
         }},
        {"a private file", "private.po",
         [&] {
             Put("private.po", "old");
             ASSERT_EQ(chmod(File("private.po").c_str(), 0600), 0);
             // Another owner tells a kept owner from a new file's.
             if (privileged) {
                 ASSERT_EQ(chown(File("private.po").c_str(), 1234, 5678), 0);
             }
         },
         0,
         [&] {
             EXPECT_EQ(Get("private.po"), pot);
             EXPECT_EQ(testfiles::Permissions(File("private.po")), 0600);
             if (privileged) {
                 struct stat st;
                 ASSERT_EQ(stat(File("private.po").c_str(), &st), 0);
                 EXPECT_EQ(st.st_uid, 1234u);
                 EXPECT_EQ(st.st_gid, 5678u);
             }
         }},
        {"a file with two names", "one.po",
         [&] {
             Put("one.po", "old");
             ASSERT_EQ(link(File("one.po").c_str(), File("two.po").c_str()), 0);
         },
         0,
         [&] {
             EXPECT_EQ(Get("one.po"), pot);
             EXPECT_EQ(Get("two.po"), pot);
             struct stat one, two;
             ASSERT_EQ(stat(File("one.po").c_str(), &one), 0);
             ASSERT_EQ(stat(File("two.po").c_str(), &two), 0);
             EXPECT_EQ(one.st_ino, two.st_ino);
             EXPECT_EQ(one.st_nlink, 2u);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.make());
        std::vector<std::string> before = dir.Names();
        // Not a clock but a watchdog: a program that waits for a reader of
        // the FIFO is ended after a minute, and fails the exit code below.
        Result r = RunProgram(dir, {"timeout", "60", ENGTOOL, "po-export", File("x.eng"), File(c.out)});
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code == 0) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(Lines(r.err), 1) << r.err;
            EXPECT_EQ(r.err.rfind("engtool: " + File(c.out) + ": ", 0), 0u) << r.err;
        }
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.Names(), before) << "a file was left or made beside the output";
        c.check();
    }
    if (!privileged)
        GTEST_SKIP() << "the private file's owner and group were not checked: only the superuser can give it "
                        "another owner";
}

// "-" as an output is stdout, with the bytes the file would get; no file
// named "-" appears. po-import's count then goes to stderr.
TEST_F(EngtoolCliTest, DashAsAnOutputIsStdout)
{
    Put("x.txt", "0000\tHello\n0001\tWorld\n");
    Put("x.eng", Packed({"Hello", "World"}));
    Put("de.po", PoFile({{"0001", "World", "Welt"}}));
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
         "<stdout>: 1 of 2 entries translated (0 fuzzy and 0 untranslated messages left out)\n"},
    };
    std::vector<std::string> before = dir.Names();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Engtool(dir, c.args, c.input);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(dir.Names(), before);
        EXPECT_EQ(Get("x.eng"), Packed({"Hello", "World"}));
    }
}

// po-import may write over the ENG file it read, however that file was
// named, since nothing changed it in between; a link stays a link.
TEST_F(EngtoolCliTest, PoImportWritesOverItsOwnInput)
{
    Put("de.po", PoFile({{"0000", "Open", "\u00D6ffnen"}}));
    const std::string translated = Packed({"\xD6"
                                           "ffnen",
                                           "Quit"});
    struct Case {
        const char *what;
        std::string name; // as given for both
        bool link;        // name is a link to strings.eng
    };
    const Case cases[] = {
        {"by its full path", File("strings.eng"), false},
        {"by a name relative to the working directory", "strings.eng", false},
        {"through a link", File("link.eng"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Put("strings.eng", Packed({"Open", "Quit"}));
        if (c.link) {
            ASSERT_EQ(symlink("strings.eng", File("link.eng").c_str()), 0);
        }
        std::vector<std::string> before = dir.Names();
        Result r = Engtool(dir, {"po-import", c.name, File("de.po"), c.name});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Get("strings.eng"), translated);
        EXPECT_EQ(dir.Names(), before);
        if (c.link) {
            EXPECT_EQ(LinkTarget(File("link.eng")), "strings.eng");
            remove(File("link.eng").c_str());
        }
    }
}

// po-import reads the ENG file, then waits on a FIFO for the PO text; when
// the ENG file changes meanwhile, the save over it writes nothing.
TEST_F(EngtoolCliTest, PoImportWritesNothingOverAFileChangedSinceItWasRead)
{
    const std::string po = PoFile({{"0000", "Open", "\u00D6ffnen"}});
    const std::string other = Packed({"Someone", "else's"});
    ASSERT_EQ(mkfifo(File("in.po").c_str(), 0600), 0);
    struct Case {
        const char *what;
        std::function<void()> change;
        mode_t kind; // what stands at strings.eng afterwards
    };
    const Case cases[] = {
        {"replaced",
         [&] {
             Put("new.eng", other);
             ASSERT_EQ(rename(File("new.eng").c_str(), File("strings.eng").c_str()), 0);
         },
         S_IFREG},
        {"removed", [&] { ASSERT_EQ(remove(File("strings.eng").c_str()), 0); }, 0},
        {"a link in its place",
         [&] {
             ASSERT_EQ(remove(File("strings.eng").c_str()), 0);
             ASSERT_EQ(symlink("other.eng", File("strings.eng").c_str()), 0);
         },
         S_IFLNK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Put("strings.eng", Packed({"Open", "Quit"}));
        Put("other.eng", other);
        remove(File("new.eng").c_str());
        Result r = RunProgram(dir, {ENGTOOL, "po-import", "strings.eng", File("in.po"), "strings.eng"}, "", {},
                              [&](pid_t pid) {
                                  // po-import opens the PO file after reading the ENG file.
                                  int fifo = OpenFifoForWriting(File("in.po"), pid);
                                  ASSERT_GE(fifo, 0) << "po-import ended before it read the PO file";
                                  c.change();
                                  EXPECT_EQ(write(fifo, po.data(), po.size()), static_cast<ssize_t>(po.size()));
                                  close(fifo);
                              });
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "engtool: strings.eng: was replaced or removed since engtool read it; nothing was written\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(KindAt(File("strings.eng")), c.kind);
        if (c.kind != 0) {
            EXPECT_EQ(Get("strings.eng"), other);
        }
        EXPECT_EQ(Get("other.eng"), other);
        remove(File("strings.eng").c_str());
    }
}

// The textconv that the README gives makes git show entries as text.
TEST_F(EngtoolCliTest, GitDiffShowsTheChangedEntryThroughTheTextconv)
{
    std::string repo = File("repo");
    const std::vector<std::string> env = {"HOME=" + dir.Path(), "GIT_CONFIG_NOSYSTEM=1", "LC_ALL=C"};
    auto git = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"git", "-C", repo});
        Result r = RunProgram(dir, args, "", env);
        EXPECT_EQ(r.code, 0) << args[3] << ": " << r.err;
        return r;
    };
    ASSERT_EQ(RunProgram(dir, {"git", "init", "-q", repo}, "", env).code, 0);
    git({"config", "user.name", "Test"});
    git({"config", "user.email", "test@example.org"});
    git({"config", "diff.eng.textconv", "'" + std::string(ENGTOOL) + "' dump"}); // run by the shell
    ASSERT_TRUE(WriteBytes(repo + "/.gitattributes", "*.eng diff=eng\n"));
    ASSERT_TRUE(WriteBytes(repo + "/strings.eng", Packed({"Open", "Save", "Quit"})));
    git({"add", "."});
    git({"commit", "-q", "-m", "strings"});
    ASSERT_TRUE(WriteBytes(repo + "/strings.eng", Packed({"Open", "Save as\xE2", "Quit"})));
    Result diff = git({"diff"});
    EXPECT_NE(diff.out.find("\n-0001\tSave\n+0001\tSave as\u00E2\n"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("\n 0000\tOpen\n"), std::string::npos) << diff.out;
    EXPECT_EQ(diff.out.find("Binary"), std::string::npos) << diff.out;
}

} // namespace
