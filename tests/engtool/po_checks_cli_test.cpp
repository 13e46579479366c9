// What po-export and po-import hold a translation to, seen from gettext's
// own tools: printf directives flagged as xgettext flags them and checked as
// msgfmt --check checks them, texts quoted as the PO file writes them, and
// translate-toolkit's repeated references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_helpers.h"

using namespace clitest;
using Texts = std::vector<std::string>;

namespace {

// The msgids of a PO text that carry the c-format flag.
std::vector<std::string> FlaggedMsgids(const std::string &po)
{
    std::vector<std::string> flagged;
    bool flag = false;
    size_t pos = 0;
    while (pos < po.size()) {
        size_t end = po.find('\n', pos);
        std::string line = po.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? po.size() : end + 1;
        if (line.rfind("#,", 0) == 0)
            flag = line.find(" c-format") != std::string::npos;
        if (line.rfind("msgid ", 0) == 0) {
            if (flag)
                flagged.push_back(line.substr(6));
            flag = false;
        }
    }
    return flagged;
}

// po-export flags the same texts c-format as xgettext flags in a C source,
// the odd ones included: "%%" alone and "100% natural" are directives to
// it, a lone '%' and an unknown conversion are not.
TEST_F(EngtoolCliTest, PoExportFlagsPrintfDirectivesAsXgettextDoes)
{
    if (RunProgram(dir, {"sh", "-c", "command -v xgettext"}).code != 0)
        GTEST_SKIP() << "xgettext (Debian package gettext) is not installed";
    const Texts texts = {"Open %s", "%d files", "%1$s of %2$d", "Plain", "100%% sure", "100% natural", "abc%",
                         "abc %y",  "%m",       "%.*s",         "%I64d", "% d",        "%<PRId64>",    "Wait..."};
    Put("t.eng", Packed(texts));
    ASSERT_NO_FATAL_FAILURE(Export("t.eng", "t.pot"));
    std::string source;
    for (const std::string &text : texts)
        source += "gettext (" + PoString(text) + ");\n";
    Put("t.c", source);
    Result r = RunProgram(dir, {"xgettext", "-L", "C", "--keyword=gettext", "-o", File("x.pot"), File("t.c")});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> ours = FlaggedMsgids(Get("t.pot")), theirs = FlaggedMsgids(Get("x.pot"));
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours.size(), 9u);
}

// A translation that drops, swaps or adds a directive is caught by
// msgfmt --check in the exported PO and refused by po-import with its line;
// --formats-as-is takes it; a flag lost on the way changes nothing.
TEST_F(EngtoolCliTest, PoImportRefusesATranslationWhoseDirectivesGettextFindsChanged)
{
    Put("t.eng", Packed({"Open %s", "%d files", "%1$s of %2$d", "Plain"}));
    ASSERT_NO_FATAL_FAILURE(Export("t.eng", "t.pot"));
    struct Case {
        const char *what;
        std::string context, msgid, msgstr;
        bool refused;
    };
    const Case cases[] = {
        {"a dropped %s", "0000", "Open %s", "\u00D6ffnen", true},
        {"%d as %s", "0001", "%d files", "%s Dateien", true},
        {"an added directive", "0003", "Plain", "Schlicht %d", false},
        {"positions swapped with their numbers", "0002", "%1$s of %2$d", "%2$d von %1$s", false},
        {"positions swapped without them", "0002", "%1$s of %2$d", "%d von %s", true},
        {"a dropped positional directive", "0002", "%1$s of %2$d", "%1$s von", true},
        {"kept", "0000", "Open %s", "%s \u00F6ffnen", false},
    };
    for (const Case &c : cases) {
        // The message as po-export flagged it, then as csv2po leaves it,
        // without the flag.
        for (bool flagged : {true, false}) {
            std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
            po += flagged && c.msgid.find('%') != std::string::npos ? "#, c-format\n" : "";
            po += "msgctxt \"" + c.context + "\"\nmsgid " + PoString(c.msgid) + "\nmsgstr " + PoString(c.msgstr) + "\n";
            Put("de.po", po);
            std::string what = std::string(c.what) + (flagged ? "" : ", not flagged");
            if (flagged) {
                Result check = RunProgram(dir, {"msgfmt", "--check", "-o", "/dev/null", File("de.po")});
                EXPECT_EQ(check.code != 0, c.refused && c.msgid.find('%') != std::string::npos) << what << check.err;
            }
            Result r = Engtool(dir, {"po-import", "t.eng", "de.po", "out.eng"});
            std::string line = "de.po:" + std::string(flagged && c.msgid.find('%') != std::string::npos ? "5" : "4");
            if (c.refused) {
                EXPECT_EQ(r.code, 2) << what;
                EXPECT_EQ(r.err.rfind("engtool: " + line + ": entry " + c.context +
                                          ": the msgstr's printf directives (%s, %d, %1$s, ...) do not match its "
                                          "msgid's: ",
                                      0),
                          0u)
                    << what << ": " << r.err;
                EXPECT_NE(r.err.find("--formats-as-is"), std::string::npos) << what;
                EXPECT_EQ(Get("out.eng"), "<no file>") << what;
            } else {
                EXPECT_EQ(r.code, 0) << what << ": " << r.err;
            }
            r = Engtool(dir, {"po-import", "--formats-as-is", "t.eng", "de.po", "out.eng"});
            EXPECT_EQ(r.code, 0) << what << ": " << r.err;
            remove(File("out.eng").c_str());
        }
    }
}

// A stale msgid is quoted as the PO file writes it, dots, escapes and all;
// a long one is cut with a visible mark after its closing quote.
TEST_F(EngtoolCliTest, StaleMessagesQuoteTheirTextsAsThePoFileWritesThem)
{
    const std::string longText = "Building the index of every entry, please wait...";
    Put("t.eng", Packed({"Hold on", "Abc", "Tab\there", "Done"}));
    Put("de.po", PoFile({{"0000", "Wait...", "Warte..."},
                         {"0001", "Abc...", "Abc..."},
                         {"0002", "Tab\t\"here\"", "Tab\thier"},
                         {"0003", longText, "Fertig"}}));
    Result r = Engtool(dir, {"po-import", "--skip-stale", "t.eng", "de.po", "out.eng"});
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char *quoted :
         {"the msgid \"Wait...\" no longer matches the entry's text in t.eng, now \"Hold on\"",
          "the msgid \"Abc...\" no longer matches", "the msgid \"Tab\\t\\\"here\\\"\" no longer matches",
          "the msgid \"Building the index of every entry, pleas\"\u2026 no longer matches"})
        EXPECT_NE(r.err.find(quoted), std::string::npos) << quoted << "\n" << r.err;
}

// xliff2po writes a text that occurs several times with the reference
// repeated as its msgctxt: the same reference repeated names its entry,
// different ones name none.
TEST_F(EngtoolCliTest, RepeatedReferenceInMsgctxtIsTakenAsOne)
{
    Put("t.eng", Packed({"Open", "Open", "Quit"}));
    Put("same.po", PoFile({{"t.eng:1t.eng:1t.eng:1", "Open", "\u00D6ffnen"}}));
    Result r = Engtool(dir, {"po-import", "t.eng", "same.po", "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, Packed({"Open",
                             "\xD6"
                             "ffnen",
                             "Quit"}));
    for (const char *context : {"t.eng:1t.eng:0", "t.eng:1t.eng:", "t.eng:1 t.eng:1", "t.eng:1t.eng:11"}) {
        Put("mixed.po", PoFile({{context, "Open", "\u00D6ffnen"}}));
        r = Engtool(dir, {"po-import", "t.eng", "mixed.po", "-"});
        EXPECT_EQ(r.code, 2) << context;
        EXPECT_NE(r.err.find(std::string("entry ") + context + ": no such entry in t.eng"), std::string::npos)
            << context << ": " << r.err;
    }
}

} // namespace
