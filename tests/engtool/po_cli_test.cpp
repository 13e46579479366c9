// The built engtool's PO commands as translators run them, with gettext's
// own tools on the other side: every byte through a template and back, files
// edited by msgmerge and msgcat, and what po-export and po-import write over.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli_helpers.h"
#include "entry_helpers.h"
#include "test_files.h"

using namespace clitest;
using Texts = std::vector<std::string>;

namespace {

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
    EXPECT_EQ(r.out, File("every.eng") +
                         ": 256 of 257 entries translated (0 fuzzy, 0 untranslated and 0 stale messages left "
                         "out; 1 entries with no message)\n");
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
                         ":8: entry 0001: the msgid \"Save\" no longer matches the entry's text in " + File("v2.eng") +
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
    EXPECT_EQ(r.out, File("v2.eng") + ": 2 of 4 entries translated (2 fuzzy, 0 untranslated and 0 stale messages left "
                                      "out; 0 entries with no message)\n");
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

// translate-toolkit's round trips of a table with backslashes and control
// bytes: what comes back changed is named, and nothing is imported unasked.
// CSV doubles the msgstr's backslashes; XLIFF drops msgctxt (the references
// name the entries) and spells \a, \b, \f and \v out in the msgid too.
TEST_F(EngtoolCliTest, TranslateToolkitRoundTripsChangeNothingWithoutAMessage)
{
    for (const char *tool : {"po2csv", "csv2po", "po2xliff", "xliff2po"})
        if (RunProgram(dir, {"sh", "-c", std::string("command -v ") + tool}).code != 0)
            GTEST_SKIP() << tool << " (Debian package translate-toolkit) is not installed";
    const Texts texts = {"Open",
                         "",
                         "C:\\dir\\file",
                         "\aCtrl\bx\fy\vz",
                         "Same",
                         "Same",
                         "line\nnext\ttab",
                         "esc\x1B"
                         "x\x01y",
                         "back\\a"};
    Put("s.eng", Packed(texts));
    ASSERT_NO_FATAL_FAILURE(Export("s.eng", "s.pot"));
    Texts translated = texts;
    std::vector<Message> messages;
    for (size_t k = 0; k < texts.size(); ++k) {
        char id[24];
        snprintf(id, sizeof id, "%04zu", k);
        if (!texts[k].empty())
            translated[k] = "DE " + texts[k];
        messages.push_back({id, PoText(texts[k]), PoText(translated[k])});
    }
    Put("de.po", PoFile(messages));
    auto run = [&](std::vector<std::string> args) {
        Result r = RunProgram(dir, args);
        EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
    };
    // As translators' files are: merged with the template, so with its
    // references, and written by gettext, so with its escapes.
    run({"msgmerge", "--quiet", "-o", File("de.po"), File("de.po"), File("s.pot")});

    run({"po2csv", "-i", File("de.po"), "-o", File("de.csv")});
    run({"csv2po", "-t", File("s.pot"), "-i", File("de.csv"), "-o", File("csv.po")});
    Result r = Engtool(dir, {"po-import", File("s.eng"), File("csv.po"), File("out.eng")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Lines(r.err), 3) << r.err;
    for (const char *id : {"0002", "0003", "0008"})
        EXPECT_NE(r.err.find(":" + std::string(" entry ") + id + ": the msgstr holds \\\\ spelt out"),
                  std::string::npos)
            << id << "\n"
            << r.err;
    EXPECT_EQ(Get("out.eng"), "<no file>");

    run({"po2xliff", "-i", File("de.po"), "-o", File("de.xlf")});
    run({"xliff2po", "-i", File("de.xlf"), "-o", File("xliff.po")});
    ASSERT_EQ(Get("xliff.po").find("msgctxt \"0002\""), std::string::npos) << "msgctxt came through XLIFF";
    r = Engtool(dir, {"po-import", File("s.eng"), File("xliff.po"), File("out.eng")});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(" entry 0003: the msgid \"\\\\aCtrl\\\\bx\\\\fy\\\\vz\" spells the entry's control bytes"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Get("out.eng"), "<no file>");
    // Skipped, that entry keeps its text and every other one is translated,
    // found by its reference or by the msgctxt translate-toolkit gives texts
    // that come twice.
    r = Engtool(dir, {"po-import", "--skip-stale", File("s.eng"), File("xliff.po"), File("out.eng")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    Texts expected = translated;
    expected[3] = texts[3];
    EXPECT_EQ(Get("out.eng"), Packed(expected)) << Get("xliff.po");
}

// --list names every message left out and every entry without one, each
// with its line; --name gives the table's name in references.
TEST_F(EngtoolCliTest, ListNamesEveryMessageLeftOutWithItsLine)
{
    Put("v.eng", Packed({"Open", "Save", "Quit", "Help", "Exit"}));
    Put("de.po", PoFile({{"0000", "Open", "\u00D6ffnen"},
                         {"0001", "Save", "Sichern", true},
                         {"0002", "Quit", ""},
                         {"0003", "Hilfe?", "Hilfe"}}));
    Result r = Engtool(dir, {"po-import", "--skip-stale", "--list", "v.eng", "de.po", "out.eng"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "de.po:9: entry 0001: fuzzy, left out\n"
                     "de.po:13: entry 0002: untranslated, left out\n"
                     "de.po:17: entry 0003: stale, left out\n"
                     "v.eng: entry 0004: no message in de.po\n"
                     "out.eng: 1 of 5 entries translated (1 fuzzy, 1 untranslated and 1 stale messages left out; 1 "
                     "entries with no message)\n");
    EXPECT_EQ(r.err, "engtool: de.po:17: warning: entry 0003: the msgid \"Hilfe?\" no longer matches the entry's "
                     "text in v.eng, now \"Help\"; skipped, the entry keeps its text\n");

    // A table read from stdin gets its name in the references, and a
    // message without msgctxt is found by it.
    r = Engtool(dir, {"po-export", "--name=v.eng", "-"}, Get("v.eng"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("#: v.eng:4\nmsgctxt \"0004\"\nmsgid \"Exit\"\n"), std::string::npos) << r.out;
    Put("noctx.po", "msgid \"\"\nmsgstr \"\"\n\n#: v.eng:4\nmsgid \"Exit\"\nmsgstr \"Ende\"\n");
    r = Engtool(dir, {"po-import", "--name", "v.eng", "-", "noctx.po", "-"}, Get("v.eng"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Packed({"Open", "Save", "Quit", "Help", "Ende"}));
    // A byte order mark before the PO text is skipped.
    Put("bom.po", "\xEF\xBB\xBF" + Get("noctx.po"));
    r = Engtool(dir, {"po-import", "v.eng", "bom.po", "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Packed({"Open", "Save", "Quit", "Help", "Ende"}));
}

// Obsolete messages (their lines after "#~", a previous msgid after "#~|")
// are the library's messages too: the lines of the messages after them are
// still found, and a zero byte in one is left alone, as an obsolete message
// is never imported.
TEST_F(EngtoolCliTest, LinesOfMessagesAfterObsoleteOnesAreFound)
{
    Put("v.eng", Packed({"Open", "Save"}));
    Put("de.po", PoFile({{"0000", "Open", "\u00D6ffnen"}}) +
                     "\n#~| msgid \"Sav\"\n#~ msgctxt \"0009\"\n#~ msgid \"Old\"\n#~ msgstr \"A\\0lt\"\n\n"
                     "msgctxt \"0001\"\nmsgid \"Save\"\nmsgstr \"\"\n");
    Result r = Engtool(dir, {"po-import", "--list", "v.eng", "de.po", "out.eng"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "de.po:13: entry 0001: untranslated, left out\n"
                     "out.eng: 1 of 2 entries translated (0 fuzzy, 1 untranslated and 0 stale messages left out; 0 "
                     "entries with no message)\n");
    EXPECT_EQ(r.err, "");
}

// --fold on po-import and build: each look-alike becomes its nearest
// character in Windows-1252, and each one folded is listed.
TEST_F(EngtoolCliTest, FoldTakesLookAlikesAsTheirNearestCharacter)
{
    Put("v.eng", Packed({"Price: 5", "A-B"}));
    Put("fr.po", PoFile({{"0000", "Price: 5", "Prix\u202F: \u22125"}, {"0001", "A-B", "A\u2011B"}}));
    Result r = Engtool(dir, {"po-import", "v.eng", "fr.po", "out.eng"});
    EXPECT_EQ(r.code, 2);
    r = Engtool(dir, {"po-import", "--fold", "v.eng", "fr.po", "out.eng"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get("out.eng"), Packed({"Prix\xA0: -5", "A-B"}));
    EXPECT_EQ(r.err, "engtool: fr.po:4: warning: entry 0000: folded character 5 U+202F (narrow no-break space) as "
                     "U+00A0, character 8 U+2212 (minus sign) as '-'\n"
                     "engtool: fr.po:8: warning: entry 0001: folded character 2 U+2011 (non-breaking hyphen) as '-'\n");

    r = Engtool(dir, {"build", "--fold", "-", File("built.eng")}, "0000\tPrix\u202F: \u22125\n0001\tA\u2011B\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Get("built.eng"), Packed({"Prix\xA0: -5", "A-B"}));
    EXPECT_EQ(r.err, "engtool: <stdin>:1: warning: entry 0000: folded character 5 U+202F (narrow no-break space) as "
                     "U+00A0, character 8 U+2212 (minus sign) as '-'\n"
                     "engtool: <stdin>:2: warning: entry 0001: folded character 2 U+2011 (non-breaking hyphen) as "
                     "'-'\n");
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

// po-import of po into eng, in place, run in dir: it reads the ENG file,
// then waits on the FIFO in.po for the PO text, and change runs meanwhile.
Result ImportInPlaceWhile(const testfiles::TempDir &dir, const std::string &eng, const std::string &po,
                          const std::function<void()> &change)
{
    return RunProgram(dir, {ENGTOOL, "po-import", eng, dir.File("in.po"), eng}, "", {}, [&](pid_t pid) {
        // po-import opens the PO file after reading the ENG file.
        int fifo = OpenFifoForWriting(dir.File("in.po"), pid);
        ASSERT_GE(fifo, 0) << "po-import ended before it read the PO file";
        change();
        EXPECT_EQ(write(fifo, po.data(), po.size()), static_cast<ssize_t>(po.size()));
        close(fifo);
    });
}

// When the ENG file changes while po-import waits for the PO text, the save
// over it writes nothing.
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
        Result r = ImportInPlaceWhile(dir, "strings.eng", po, c.change);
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

// The same when the folder it was read from changes: the save refuses,
// naming the folder, whatever now stands at its place.
TEST_F(EngtoolCliTest, PoImportWritesNothingIntoAFolderChangedSinceTheFileWasRead)
{
    const std::string po = PoFile({{"0000", "Open", "\u00D6ffnen"}});
    const std::string eng = Packed({"Open", "Quit"}), other = Packed({"Someone", "else's"});
    ASSERT_EQ(mkfifo(File("in.po").c_str(), 0600), 0);
    auto moveAway = [&] { ASSERT_EQ(rename(File("sub").c_str(), File("moved").c_str()), 0); };
    struct Case {
        const char *what;
        std::function<void()> change;
        mode_t kind; // what stands at sub afterwards
    };
    const Case cases[] = {
        {"moved", moveAway, 0},
        {"replaced by another folder with a file of that name",
         [&] {
             moveAway();
             ASSERT_EQ(mkdir(File("sub").c_str(), 0700), 0);
             Put("sub/strings.eng", other);
         },
         S_IFDIR},
        {"a link to it in its place",
         [&] {
             moveAway();
             ASSERT_EQ(symlink("moved", File("sub").c_str()), 0);
         },
         S_IFLNK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkdir(File("sub").c_str(), 0700), 0);
        Put("sub/strings.eng", eng);
        Result r = ImportInPlaceWhile(dir, "sub/strings.eng", po, c.change);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "engtool: sub/strings.eng: refused: its folder, sub, is no longer the folder engtool read it "
                         "from (moved or replaced, or a link stands there now); nothing was written\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Get("moved/strings.eng"), eng);
        EXPECT_EQ(KindAt(File("sub")), c.kind);
        if (c.kind == S_IFDIR) {
            EXPECT_EQ(Get("sub/strings.eng"), other);
        }
        ASSERT_EQ(system(("rm -rf '" + File("sub") + "' '" + File("moved") + "'").c_str()), 0);
    }
}

} // namespace
