// What the desktop backend puts on the screen for ANSI texts, and the filter
// text it gives the file chooser. No display needed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "classic_look.h"
#include "file_chooser.h"

using fltkwin::ChooserFilter;
using fltkwin::ScreenText;

namespace {
const std::string kBox = "\xE2\x96\xAF"; // what a control character shows as
}

TEST(ScreenText, ShowsSymbolsAndFormatsAsTheyAre)
{
    EXPECT_EQ(ScreenText("@b @@ &Load %s %n", false), "@b @@ &Load %s %n");
    EXPECT_EQ(ScreenText("tab\there", false), "tab\there"); // tabs are expanded when drawn
}

TEST(ScreenText, HighBytesAreWindows1252)
{
    EXPECT_EQ(ScreenText("\xE9\x80\xFF", false), "\xC3\xA9\xE2\x82\xAC\xC3\xBF"); // é € ÿ
}

TEST(ScreenText, ControlCharactersShowAsABox)
{
    EXPECT_EQ(ScreenText("a\x01z\x7F", false), "a" + kBox + "z" + kBox);
    EXPECT_EQ(ScreenText("\x81\x8D\x8F\x90\x9D", false), kBox + kBox + kBox + kBox + kBox); // C1 in the code page
    EXPECT_EQ(ScreenText("one\ntwo", false), "one" + kBox + "two");                         // a list row has one line
}

TEST(ScreenText, MultiLineTextsKeepTheirLineBreaks)
{
    EXPECT_EQ(ScreenText("one\ntwo\r\nthree\rfour", true), "one\ntwo\r\nthree" + kBox + "four");
}

TEST(ChooserFilter, NamesShowAsWrittenInBothChoosers)
{
    std::vector<std::pair<std::string, std::string>> filters = {{"C&C ENG files(*.eng)", "*.eng"},
                                                                {"All Files (*.*)", "*.*"}};
    // The choosers add "(pattern)" to each name themselves.
    EXPECT_EQ(ChooserFilter(filters, false), "C&C ENG files\t*.eng\nAll Files \t*.*");
    // In FLTK's menu '&' would underline the next letter.
    EXPECT_EQ(ChooserFilter(filters, true), "C&&C ENG files\t*.eng\nAll Files \t*.*");
}

TEST(ChooserFilter, KeepsWhatTheChooserWouldMisread)
{
    std::vector<std::pair<std::string, std::string>> filters = {{"Texts (old) @home", "*.txt;*.doc"},
                                                                {"Back\\slash\ttab", "*"}};
    EXPECT_EQ(ChooserFilter(filters, true), "Texts [old] @@home\t{*.txt,*.doc}\nBack\\\\slash tab\t*");
    EXPECT_EQ(ChooserFilter(filters, false), "Texts [old] @home\t{*.txt,*.doc}\nBack\\\\slash tab\t*");
}

TEST(ChooserFilter, NamesAreConvertedFromTheCodePage)
{
    EXPECT_EQ(ChooserFilter({{"Caf\xE9", "*.c"}}, false), "Caf\xC3\xA9\t*.c");
    EXPECT_EQ(ChooserFilter({}, false), "");
}
