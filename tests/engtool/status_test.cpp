// engtool status: what an import of each PO file would do to a table that
// changed since the PO files were made, and after msgmerge brought one up to
// date; nothing written, exit 0 whatever the counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_helpers.h"
#include "test_files.h"

using namespace clitest;
using Texts = std::vector<std::string>;

namespace {

std::string Size(const Texts &translated)
{
    return std::to_string(Packed(translated).size());
}

TEST_F(EngtoolCliTest, StatusCountsEachLanguageAgainstAChangedTable)
{
    // The POs were made for Open, Save, Quit, Help; entry 1 has changed since
    // and entry 4 is new.
    Put("v2.eng", Packed({"Open", "Save as", "Quit", "Help", "New"}));
    Put("de.po", PoFile({{"0000", "Open", "\u00D6ffnen"},
                         {"0001", "Save", "Speichern"},
                         {"0002", "Quit", "Beenden"},
                         {"0003", "Help", "Hilfe"}}));
    Put("fr.po", PoFile({{"0000", "Open", "Ouvrir"},
                         {"0001", "Save", "Enregistrer", true},
                         {"0002", "Quit", ""},
                         {"0003", "Help", "Aide \u4E2D"}}));
    const std::string de = Size({"\xD6"
                                 "ffnen",
                                 "Save as", "Beenden", "Hilfe", "New"});
    const std::string fr = Size({"Ouvrir", "Save as", "Quit", "Help", "New"});
    const std::vector<std::string> before = dir.Names();

    Result r = Engtool(dir, {"status", "v2.eng", "de.po", "fr.po"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "de.po: 3 of 5 entries translated, 0 fuzzy, 0 untranslated, 1 stale, 0 refused, 1 entry with no "
                     "message; " +
                         de + " of 65536 bytes, " + std::to_string(65536 - std::stoi(de)) +
                         " left\n"
                         "fr.po: 1 of 5 entries translated, 1 fuzzy, 1 untranslated, 0 stale, 1 refused (po-import "
                         "--list names them), 1 entry with no message; " +
                         fr + " of 65536 bytes, " + std::to_string(65536 - std::stoi(fr)) + " left\n");
    r = Engtool(dir, {"status", "--json", "v2.eng", "de.po", "fr.po"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "[{\"po\": \"de.po\", \"counted\": true, \"entries\": 5, \"translated\": 3, \"fuzzy\": 0, "
                     "\"untranslated\": 0, \"stale\": 1, \"refused\": 0, \"no_message\": 1, \"bytes\": " +
                         de +
                         ", \"limit\": 65536, \"fits\": true},\n"
                         " {\"po\": \"fr.po\", \"counted\": true, \"entries\": 5, \"translated\": 1, \"fuzzy\": 1, "
                         "\"untranslated\": 1, \"stale\": 0, \"refused\": 1, \"no_message\": 1, \"bytes\": " +
                         fr + ", \"limit\": 65536, \"fits\": true}]\n");
    EXPECT_EQ(dir.Names(), before);

    // The translator's update: the changed message turns fuzzy, the new one
    // comes in untranslated.
    r = Engtool(dir, {"po-export", "v2.eng", "v2.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = RunProgram(dir, {"msgmerge", "--quiet", "--previous", "-U", "de.po", "v2.pot"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Engtool(dir, {"status", "v2.eng", "de.po"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(';')),
              "de.po: 3 of 5 entries translated, 1 fuzzy, 1 untranslated, 0 stale, 0 refused, 0 entries with no "
              "message");
}

// A table the translation would make too large, and a PO file that cannot
// be read: its line says so, the others are given, and the exit code is 2.
TEST_F(EngtoolCliTest, StatusTellsATranslationTooLargeAndAFileNotRead)
{
    Put("s.eng", Packed({"Open", "Quit", "Help"}));
    const std::string big(70000, 'x');
    Put("big.po", PoFile({{"0000", "Open", big}}));
    Put("long.po", PoFile({{"0002", "Help", big}}));
    // Every text but the last must end within the offsets' reach.
    const size_t lastStart = 2 * 3 + (big.size() + 1) + 5;
    Result r = Engtool(dir, {"status", "s.eng", "big.po", "missing.po", "long.po"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "engtool: missing.po: no such file\n");
    EXPECT_EQ(r.out, "big.po: 1 of 3 entries translated, 0 fuzzy, 0 untranslated, 0 stale, 0 refused, 2 entries with "
                     "no message; " +
                         std::to_string(lastStart + 5) +
                         " of 65536 bytes, too many: the texts before the last entry "
                         "are " +
                         std::to_string(lastStart - 65535) +
                         " bytes too long\n"
                         "missing.po: not counted (the reason is above)\n"
                         "long.po: 1 of 3 entries translated, 0 fuzzy, 0 untranslated, 0 stale, 0 refused, 2 entries "
                         "with no message; 70017 of 65536 bytes (the last entry runs 4481 bytes past them)\n");
    r = Engtool(dir, {"status", "-", "-"});
    EXPECT_EQ(r.code, 2);

    // In JSON, a name's quote escaped and its bytes that are not UTF-8 as
    // U+FFFD; a file not read is an object of its own.
    const std::string name = "q\"\xFF\xC3\xA9.po";
    Put(name, PoFile({{"0001", "Quit", "Beenden"}}));
    r = Engtool(dir, {"status", "--json", "s.eng", name, "missing.po"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "[{\"po\": \"q\\\"\\ufffd\xC3\xA9.po\", \"counted\": true, \"entries\": 3, \"translated\": 1, "
                     "\"fuzzy\": 0, \"untranslated\": 0, \"stale\": 0, \"refused\": 0, \"no_message\": 2, \"bytes\": " +
                         std::to_string(Packed({"Open", "Beenden", "Help"}).size()) +
                         ", \"limit\": 65536, \"fits\": true},\n"
                         " {\"po\": \"missing.po\", \"counted\": false}]\n");
}

} // namespace
