// What the desktop backend puts on the screen for ANSI texts, the filter text
// it gives the file chooser, and the keys it hands the dialogs. No display
// needed.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <FL/Enumerations.H>

#include "classic_look.h"
#include "codepage.h"
#include "key_table.h"
#include "display.h"
#include "gtk3_chooser.h"

using fltkwin::DialogKeyOf;
using fltkwin::GtkFilters;
using fltkwin::ScaleFromSettings;
using fltkwin::ScreenText;
using fltkwin::Utf8PrefixBytes;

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

TEST(ScreenText, EveryByteShowsAsItsCharacterOrAsABox)
{
    // A box for the control characters but tab, and for the bytes the code
    // page leaves without a character; the character itself for every other byte.
    const unsigned char boxed[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x7F};
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        std::string one(1, static_cast<char>(byte));
        bool box =
            (byte < 0x20 && byte != '\t') || std::find(std::begin(boxed), std::end(boxed), byte) != std::end(boxed);
        EXPECT_EQ(ScreenText(one, false), box ? kBox : layer::AnsiToUtf8(one));
    }
}

TEST(ScreenText, MultiLineTextsKeepTheirLineBreaks)
{
    EXPECT_EQ(ScreenText("one\ntwo\r\nthree\rfour", true), "one\ntwo\r\nthree" + kBox + "four");
}

TEST(Utf8PrefixBytes, CountsWholeCharacters)
{
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a é € (four bytes) z
    const struct {
        std::string text;
        size_t chars;
        size_t bytes;
    } cases[] = {
        {"", 0, 0},          {"", 3, 0},     {"abc", 0, 0},      {"abc", 2, 2}, {"abc", 3, 3},
        {"abc", 9, 3},       {mixed, 1, 1},  {mixed, 2, 3},      {mixed, 3, 6}, {mixed, 4, 10},
        {mixed, 5, 11},      {mixed, 6, 11}, {"\xE2\x82", 1, 2}, // a cut-short sequence is one step
        {"\x80\x80", 1, 1},                                      // a stray continuation byte is one step
        {"\xE2\x82x", 2, 3},                                     // and what follows it is the next
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " chars " + std::to_string(c.chars));
        EXPECT_EQ(Utf8PrefixBytes(c.text, c.chars), c.bytes);
    }
}

// The desktop's scale factor from Xft.dpi and GDK_SCALE, either possibly unset.
TEST(ScaleFromSettings, GdkScaleWhereSetElseXftDpiInQuarters)
{
    const struct {
        const char *xftDpi, *gdkScale;
        double scale;
    } cases[] = {
        {nullptr, nullptr, 1.0},
        {"96", nullptr, 1.0},
        {"192", nullptr, 2.0},
        {"144", nullptr, 1.5},
        {"120", nullptr, 1.25},
        {"168.5", nullptr, 1.75},
        {"100", nullptr, 1.0}, // close to 96 keeps the 96-DPI size
        {"110", nullptr, 1.25},
        {"72", nullptr, 1.0}, // never smaller than at 96
        {"9600", nullptr, 4.0},
        {"", nullptr, 1.0}, // no number: as if unset
        {"abc", nullptr, 1.0},
        {"192dpi", nullptr, 1.0},
        {"-192", nullptr, 1.0},
        {"nan", nullptr, 1.0},
        {"inf", nullptr, 1.0},
        {nullptr, "2", 2.0},
        {"96", "2", 2.0}, // GDK_SCALE, where set, decides
        {"192", "1", 1.0},
        {"192", "3", 3.0},
        {nullptr, "9", 4.0},
        {"192", "", 2.0}, // a GDK_SCALE that is no whole number from 1 up is ignored
        {"192", "0", 2.0},
        {"192", "1.5", 2.0},
        {"192", "-2", 2.0},
        {"192", "2x", 2.0},
        {"192", "99999999999999999999", 2.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScaleFromSettings(c.xftDpi, c.gdkScale), c.scale)
            << (c.xftDpi ? c.xftDpi : "(unset)") << ", " << (c.gdkScale ? c.gdkScale : "(unset)");
}

// GTK shows a filter's name as it stands, so the caller's text goes in whole.
TEST(GtkFilters, NamesShowAsWritten)
{
    auto filters = GtkFilters({{"C&C ENG files(*.eng)", "*.eng"}, {"@b \\ (old)\tx Caf\xE9", "*"}});
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "C&C ENG files(*.eng)");
    EXPECT_EQ(filters[1].name, "@b \\ (old)\tx Caf\xC3\xA9");
    EXPECT_TRUE(GtkFilters({}).empty());
}

// GTK matches a shell pattern as fnmatch does, letters in their case; the
// patterns it is given match the names Windows' patterns match.
TEST(GtkFilters, PatternsMatchAsOnWindows)
{
    const struct {
        const char *pattern;
        const char *name;
        bool matches;
    } cases[] = {
        {"*.eng", "strings.eng", true}, {"*.eng", "STRINGS.ENG", true}, {"*.eng", "a.Eng", true},
        {"*.eng", "a.engx", false},     {"*.eng", "a.en", false},       {"*.*", "README", true},
        {"*.*", "a.b", true},           {"*.eng;*.txt", "a.TXT", true}, {"*.eng;*.txt", "a.doc", false},
        {"a[1].eng", "a[1].eng", true}, {"a[1].eng", "a1.eng", false},  {"back\\slash", "back\\slash", true},
        {"?.eng", "x.ENG", true},       {"?.eng", "xy.eng", false},     {"*.\xE9", "a.\xC3\xA9", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.name);
        auto filters = GtkFilters({{"Files", c.pattern}});
        ASSERT_EQ(filters.size(), 1u);
        bool matched = false;
        for (const std::string &pattern : filters[0].patterns)
            matched = matched || fnmatch(pattern.c_str(), c.name, 0) == 0;
        EXPECT_EQ(matched, c.matches);
    }
}

TEST(GtkFilters, EachPatternApart)
{
    auto filters = GtkFilters({{"Texts", "*.txt;;*.doc;"}});
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].patterns.size(), 2u); // empty ones left out
}

TEST(DialogKeyOf, NamesTheDialogKeysAndNoOthers)
{
    using layer::Key;
    const struct {
        const char *name;
        int fltk;
        bool shiftHeld;
        bool isDialogKey;
        Key key;
        bool shift;
    } cases[] = {
        {"Tab", FL_Tab, false, true, Key::Tab, false},
        {"Shift+Tab", FL_Tab, true, true, Key::Tab, true},
        {"ISO_Left_Tab", 0xfe20, false, true, Key::Tab, true},
        {"ISO_Left_Tab, Shift", 0xfe20, true, true, Key::Tab, true},
        {"Enter", FL_Enter, false, true, Key::Enter, false},
        {"keypad Enter", FL_KP_Enter, false, true, Key::Enter, false},
        {"Escape", FL_Escape, false, true, Key::Escape, false},
        {"Space", ' ', false, true, Key::Space, false},
        {"Up", FL_Up, false, true, Key::Up, false},
        {"Shift+Down", FL_Down, true, true, Key::Down, true},
        {"Left", FL_Left, false, true, Key::Left, false},
        {"Right", FL_Right, false, true, Key::Right, false},
        {"Page Up", FL_Page_Up, false, true, Key::PageUp, false},
        {"Page Down", FL_Page_Down, false, true, Key::PageDown, false},
        {"Home", FL_Home, false, true, Key::Home, false},
        {"Shift+End", FL_End, true, true, Key::End, true},
        {"a letter", 'a', false, false, Key::Tab, false},
        {"a digit", '1', true, false, Key::Tab, false},
        {"Delete", FL_Delete, false, false, Key::Tab, false},
        {"Backspace", FL_BackSpace, false, false, Key::Tab, false},
        {"Insert", FL_Insert, false, false, Key::Tab, false},
        {"F1", FL_F + 1, false, false, Key::Tab, false},
        {"Shift alone", FL_Shift_L, true, false, Key::Tab, false},
        {"keypad 8", FL_KP + '8', false, false, Key::Tab, false},
        {"no key", 0, false, false, Key::Tab, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto press = DialogKeyOf(c.fltk, c.shiftHeld);
        ASSERT_EQ(press.has_value(), c.isDialogKey);
        if (press) {
            EXPECT_EQ(press->key, c.key);
            EXPECT_EQ(press->shift, c.shift);
        }
    }
}
