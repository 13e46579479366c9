/*
 * Checks the dialog-template reader in two ways: the dialogs of the embedded script, read through
 * EmbeddedDialogIds and LoadEmbeddedDialogTemplate, and small scripts handed to
 * ParseDialogTemplate and DialogIdsInScript with an in-memory map from header name to header text.
 * Each parse call asks for one dialog id and fills a DialogTemplate or an error string. Refusals
 * are checked only by what the message contains: "line N:" with the offending token for scripts,
 * and the header's name and line for headers. The editor test pins the header fields exactly but
 * checks controls as an ordered subsequence, so the layout may gain controls between them.
 */
#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "resource.h"

using layer::ControlTemplate;
using layer::DialogTemplate;
using layer::ParseDialogTemplate;

// The dialog header is pinned field by field, and the style is compared as one whole value. The
// controls are matched against the Expected list further down.
TEST(DialogTemplate, EditorTemplateAsEmbedded)
{
    DialogTemplate d;
    std::string error;
    ASSERT_TRUE(layer::LoadEmbeddedDialogTemplate(IDD_EDITOR, &d, &error)) << error;

    EXPECT_EQ(d.id, IDD_EDITOR);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.style, 0x80C808C0u);
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.caption, "Lexivane");
    EXPECT_EQ(d.fontPoints, 8);
    EXPECT_EQ(d.fontName, "MS Sans Serif");

    // The places are the layout's to change (a new control may grow the
    // dialog); EveryEmbeddedDialogKeepsItsControlsApart checks them.
    struct Expected {
        // The id the control is found by in d.controls; -1 is the id of the credit label, which is
        // looked up like any other.
        int id;
        const char *className;
        DWORD style;
        const char *text; // nullptr: checked separately
    };
    // The style values are compared exactly as written here, so any change to a control's style in
    // the script must be copied into this table.
    const Expected expected[] = {
        {-1, "Static", 0x58020000, nullptr},     {1000, "ListBox", 0x50A10101, ""},
        {1001, "Button", 0x50010000, "Load..."}, {1002, "Button", 0x50010000, "Save"},
        {1003, "Edit", 0x50810080, ""},          {1004, "Button", 0x50010000, "Set"},
        {1005, "Button", 0x50010000, "Close"},   {1006, "Static", 0x50020000, ""},
        {1007, "Button", 0x50010000, "Add"},     {1008, "Button", 0x50010000, "Delete"},
    };
    // These controls, each once and in this order; the template may hold
    // others between them. No two controls share an id (-1 names none).
    std::map<int, int> uses;
    // Counts how many controls carry each id, so a duplicated id shows up with its count in the
    // failure message.
    for (const ControlTemplate &c : d.controls)
        ++uses[c.id];
    // The id -1 is left out of the rule, so any number of unnamed labels may share it.
    for (const auto &[id, count] : uses)
        EXPECT_TRUE(id == -1 || count == 1) << "id " << id << " on " << count << " controls";
    // The search for each expected control starts just past the previous match. For example, if
    // 1000 is found at index 1, the search for 1001 starts at 2; if 1001 sat at index 0, the scan
    // would run to the end and the ASSERT would stop the test.
    size_t next = 0; // where the next expected control may be found
    for (const Expected &e : expected) {
        SCOPED_TRACE("control " + std::to_string(e.id));
        size_t i = next;
        while (i < d.controls.size() && d.controls[i].id != e.id)
            ++i;
        ASSERT_LT(i, d.controls.size()) << "missing, or before the one listed ahead of it";
        next = i + 1;
        const ControlTemplate &c = d.controls[i];
        // The class name is compared without regard to case, because the parser keeps the class as
        // the script wrote it (see the "edit" control in ReadsTheWholeSubset).
        EXPECT_EQ(strcasecmp(c.className.c_str(), e.className), 0) << c.className;
        EXPECT_EQ(c.style, e.style) << std::hex << c.style;
        EXPECT_EQ(c.exStyle, 0u);
        // The credit label's text is skipped here and checked below by its shape, so its wording
        // can change.
        if (e.text) {
            EXPECT_EQ(c.text, e.text);
        }
    }

    // The credit label, the first control: two non-empty lines joined by one
    // line feed.
    ASSERT_EQ(d.controls[0].id, -1);
    // A credit such as "A\nB" passes: feed is 1 (so line one is not empty), feed + 1 = 2 < 3 (so
    // line two is not empty), and no second feed or carriage return follows.
    const std::string &credit = d.controls[0].text;
    const size_t feed = credit.find('\n');
    ASSERT_NE(feed, std::string::npos) << credit;
    EXPECT_GT(feed, 0u);
    EXPECT_LT(feed + 1, credit.size());
    EXPECT_EQ(credit.find('\n', feed + 1), std::string::npos);
    EXPECT_EQ(credit.find('\r'), std::string::npos);
}

// Every dialog the script declares reads, the editor's among them, and an id
// it does not declare is refused by name.
TEST(DialogTemplate, EmbeddedScriptReadsEachDialogItDeclares)
{
    // The ids come from the embedded script itself, so a dialog added to the script is tested here
    // without editing this test.
    std::vector<int> ids;
    std::string error;
    ASSERT_TRUE(layer::EmbeddedDialogIds(&ids, &error)) << error;
    ASSERT_NE(std::find(ids.begin(), ids.end(), IDD_EDITOR), ids.end());
    for (int id : ids) {
        DialogTemplate d;
        EXPECT_TRUE(layer::LoadEmbeddedDialogTemplate(id, &d, &error)) << id << ": " << error;
        EXPECT_EQ(d.id, id);
    }

    // One past the largest declared id cannot be in the list. For ids {7, 9} this is 10, and the
    // message must contain "dialog 10".
    const int undeclared = *std::max_element(ids.begin(), ids.end()) + 1;
    DialogTemplate d;
    EXPECT_FALSE(layer::LoadEmbeddedDialogTemplate(undeclared, &d, &error));
    EXPECT_NE(error.find("dialog " + std::to_string(undeclared)), std::string::npos) << error;
}

// Every dialog of the script keeps its controls inside it, each with a size,
// and no two of them on the same place: a control added by hand among the
// others is not drawn over one of them.
TEST(DialogTemplate, EveryEmbeddedDialogKeepsItsControlsApart)
{
    // The bounds checks treat x, y, cx and cy of controls and dialog in the same units. A control
    // must start at or after the origin, and its right and bottom edges must stay within the
    // dialog's cx and cy.
    std::vector<int> ids;
    std::string error;
    ASSERT_TRUE(layer::EmbeddedDialogIds(&ids, &error)) << error;
    for (int id : ids) {
        DialogTemplate d;
        ASSERT_TRUE(layer::LoadEmbeddedDialogTemplate(id, &d, &error)) << id << ": " << error;
        for (size_t i = 0; i < d.controls.size(); ++i) {
            const ControlTemplate &a = d.controls[i];
            SCOPED_TRACE("dialog " + std::to_string(id) + ", control " + std::to_string(i) + " (id " +
                         std::to_string(a.id) + ")");
            EXPECT_GT(a.cx, 0);
            EXPECT_GT(a.cy, 0);
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + a.cx, d.cx);
            EXPECT_LE(a.y + a.cy, d.cy);
            // Each pair is compared once, since k starts after i.
            for (size_t k = i + 1; k < d.controls.size(); ++k) {
                const ControlTemplate &b = d.controls[k];
                // Two rectangles are apart when one lies wholly left of, right of, above or below
                // the other. Touching edges count as apart: a at x 0, cx 10 and b at x 10 gives 0
                // + 10 <= 10.
                const bool apart = a.x + a.cx <= b.x || b.x + b.cx <= a.x || a.y + a.cy <= b.y || b.y + b.cy <= a.y;
                EXPECT_TRUE(apart) << "over control " << k << " (id " << b.id << ")";
            }
        }
    }
}

namespace {

const std::map<std::string, std::string> Headers = {
    {"ids.h", "// identifiers\n"
              "#pragma once\n"
              "#ifndef IDS_H\n"
              "#define IDS_H\n"
              "#define IDD_ONE 7 /* the dialog */\n"
              "#define IDC_FIRST 0x10 // hex\n"
              "#define IDC_NEG (-3)\n"
              "#define IDC_BIG 40000L\n"
              "#include \"more.h\"\n"
              "#endif\n"},
    {"more.h", "#define IDC_MORE 12\n#include \"ids.h\"\n"},
};

// Binds the shared Headers map, so each test only passes the script, the wanted id and the
// outputs.
bool Parse(const std::string &script, int id, DialogTemplate &d, std::string &error)
{
    return ParseDialogTemplate(script, Headers, id, &d, &error);
}

} // namespace

TEST(DialogTemplate, ReadsTheWholeSubset)
{
    const std::string script = "/* a block comment\n"
                               "   over lines */\n"
                               "#include <windows.h>\n"
                               "#include \"ids.h\"\n"
                               "#pragma code_page(1252)\n"
                               "\n"
                               "3 DIALOG -5, 0x10, 100L, 50 // other\n"
                               "STYLE WS_POPUP\n"
                               "BEGIN\n"
                               "END\n"
                               "IDD_ONE DIALOG 1, 2, 3, 4\n"
                               "EXSTYLE 0x8\n"
                               "CAPTION \"Say \"\"hi\"\" \\\"now\\\"\"\n"
                               "FONT 9, \"Some Font\"\n"
                               "STYLE DS_SETFONT | WS_POPUP |\n"
                               "      WS_CAPTION\n"
                               "BEGIN\n"
                               "  CONTROL \"a\\tb\\r\\nc\\\\d\", IDC_FIRST, \"Button\",\n"
                               "          WS_CHILD|WS_VISIBLE|0x1, 1, 2, 3, 4, 0x200\n"
                               "  // between controls\n"
                               "  CONTROL \"\", IDC_NEG, \"edit\", WS_CHILD | WS_VISIBLE, -1, -2, 30, 40\n"
                               "  CONTROL \"\xE9t\xE9\", -1, \"Static\", WS_CHILD | WS_VISIBLE | WS_GROUP, 0, 0, 0, 0\n"
                               "  CONTROL \"\", IDC_BIG, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0\n"
                               "  CONTROL \"\", IDC_MORE, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0\n"
                               "END\n";
    DialogTemplate d;
    std::string error;
    // The id 7 is reached through the name IDD_ONE defined in ids.h, while dialog 3 is written as
    // a number.
    ASSERT_TRUE(Parse(script, 7, d, error)) << error;
    EXPECT_EQ(d.id, 7);
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.cy, 4);
    EXPECT_EQ(d.style, DWORD(DS_SETFONT | WS_POPUP | WS_CAPTION));
    EXPECT_EQ(d.exStyle, 8u);
    // The caption shows both quote escapes: a doubled "" and a backslash \" each give one quote
    // character.
    EXPECT_EQ(d.caption, "Say \"hi\" \"now\"");
    EXPECT_EQ(d.fontPoints, 9);
    EXPECT_EQ(d.fontName, "Some Font");
    ASSERT_EQ(d.controls.size(), 5u);

    const ControlTemplate &b = d.controls[0];
    EXPECT_EQ(b.text, "a\tb\r\nc\\d");
    EXPECT_EQ(b.id, 0x10);
    EXPECT_EQ(b.className, "Button");
    EXPECT_EQ(b.style, DWORD(WS_CHILD | WS_VISIBLE | 1));
    EXPECT_EQ(b.exStyle, 0x200u);
    // cx is the third of the four numbers after the style; the fifth value, 0x200, is the extended
    // style.
    EXPECT_EQ(b.cx, 3);

    const ControlTemplate &e = d.controls[1];
    EXPECT_EQ(e.id, -3);
    EXPECT_EQ(e.className, "edit");
    // Negative control positions parse. Only the embedded-dialog test asks for positions of zero
    // or more.
    EXPECT_EQ(e.x, -1);
    EXPECT_EQ(e.y, -2);
    EXPECT_EQ(e.exStyle, 0u);

    EXPECT_EQ(d.controls[2].text, "\xE9t\xE9"); // 8-bit text is kept byte for byte
    EXPECT_EQ(d.controls[2].id, -1);
    // 40000L loses its suffix and keeps the full value, above the 16-bit range.
    EXPECT_EQ(d.controls[3].id, 40000);
    // 12 is IDC_MORE, which reaches the script only through ids.h including more.h.
    EXPECT_EQ(d.controls[4].id, 12);

    // The other dialog in the same script.
    ASSERT_TRUE(Parse(script, 3, d, error)) << error;
    // The same d is reused, so the empty caption, zero font size and empty control list show that
    // a parse replaces the whole template and keeps nothing from dialog 7. y was written 0x10 and
    // cx 100L.
    EXPECT_EQ(d.x, -5);
    EXPECT_EQ(d.y, 16);
    EXPECT_EQ(d.cx, 100);
    EXPECT_EQ(d.style, DWORD(WS_POPUP));
    EXPECT_TRUE(d.caption.empty());
    EXPECT_EQ(d.fontPoints, 0);
    EXPECT_TRUE(d.controls.empty());
}

TEST(DialogTemplate, MalformedScriptsAreRejectedWithLineAndToken)
{
    // Each script's fault lies on line `line`; the message names that line and
    // contains `token`.
    const std::string head = "#include \"ids.h\"\n"    // 1
                             "1 DIALOG 0, 0, 10, 10\n" // 2
                             "STYLE WS_POPUP\n"        // 3
                             "BEGIN\n";                // 4
    const std::string ok = "  CONTROL \"\", 5, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1\n";
    struct Case {
        const char *name;
        std::string script;
        int line;
        const char *token;
    };
    const Case cases[] = {
        {"unknown name in a style",
         head + "  CONTROL \"\", 5, \"Static\", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 1, 1\nEND\n", 5, "SS_CENTER"},
        {"unknown control id",
         head + ok + "  CONTROL \"\", IDC_NOPE, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1\nEND\n", 6, "IDC_NOPE"},
        {"unknown dialog name", "IDD_NOPE DIALOG 0, 0, 1, 1\nSTYLE 0\nBEGIN\nEND\n", 1, "IDD_NOPE"},
        {"missing comma", head + "  CONTROL \"\" 5, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1\nEND\n", 5, "'5'"},
        {"missing comma between numbers",
         head + ok + ok + "  CONTROL \"\", 5, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0 1, 1\nEND\n", 7, "'1'"},
        {"missing field", head + "  CONTROL \"\", 5, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 1\nEND\n", 6, "END"},
        {"control text without quotes",
         head + "  CONTROL Load, 5, \"Button\", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1\nEND\n", 5, "Load"},
        {"unterminated string", head + "  CONTROL \"Load", 5, "\"Load"},
        {"string running off the line",
         head + "  CONTROL \"two\nlines\", 5, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1\nEND\n", 5, "\"two"},
        {"unknown escape", head + "  CONTROL \"a\\qb\", 5, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1\nEND\n", 5,
         "\\q"},
        {"unterminated block", head + ok + ok, 6, "end of file"},
        {"unterminated block comment", head + ok + "/* never\nclosed\nEND\n", 6, "/*"},
        {"second STYLE", "1 DIALOG 0, 0, 1, 1\nSTYLE WS_POPUP\nCAPTION \"x\"\nSTYLE WS_POPUP\nBEGIN\nEND\n", 4,
         "STYLE"},
        {"second CAPTION", "1 DIALOG 0, 0, 1, 1\nSTYLE 0\nCAPTION \"x\"\nCAPTION \"y\"\nBEGIN\nEND\n", 4, "CAPTION"},
        {"second dialog with the same id", head + ok + "END\n\n1 DIALOG 0, 0, 1, 1\nSTYLE 0\nBEGIN\nEND\n", 8,
         "dialog 1"},
        {"no STYLE", "1 DIALOG 0, 0, 1, 1\nCAPTION \"x\"\nBEGIN\nEND\n", 3, "BEGIN"},
        {"FONT without DS_SETFONT", "1 DIALOG 0, 0, 1, 1\nSTYLE WS_POPUP\nFONT 8, \"A\"\nBEGIN\nEND\n", 3,
         "DS_SETFONT"},
        {"DS_SETFONT without FONT", "1 DIALOG 0, 0, 1, 1\nSTYLE DS_SETFONT\nBEGIN\nEND\n", 2, "FONT"},
        {"control without WS_VISIBLE", head + "  CONTROL \"\", 5, \"Static\", WS_CHILD, 0, 0, 1, 1\nEND\n", 5,
         "WS_CHILD | WS_VISIBLE"},
        {"empty class", head + "  CONTROL \"\", 5, \"\", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1\nEND\n", 5, "class"},
        {"unsupported statement", "1 DIALOG 0, 0, 1, 1\nSTYLE 0\nMENU 5\nBEGIN\nEND\n", 3, "MENU"},
        {"DIALOGEX", "1 DIALOGEX 0, 0, 1, 1\nSTYLE 0\nBEGIN\nEND\n", 1, "DIALOGEX"},
        {"shorthand control", head + "  PUSHBUTTON \"OK\", 1, 0, 0, 1, 1\nEND\n", 5, "PUSHBUTTON"},
        {"braces for BEGIN", "1 DIALOG 0, 0, 1, 1\nSTYLE 0\n{\n}\n", 3, "'{'"},
        {"garbage after END", head + "END\n+\n", 6, "'+'"},
        {"malformed number", head + "  CONTROL \"\", 5x, \"Static\", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1\nEND\n", 5,
         "5x"},
        {"hex without digits", "1 DIALOG 0x, 0, 1, 1\n", 1, "0x"},
        {"number beyond 32 bits", "1 DIALOG 0, 0, 1, 1\nSTYLE 0x100000000\n", 2, "0x100000000"},
        {"coordinate out of range", "1 DIALOG 0, 40000, 1, 1\nSTYLE 0\nBEGIN\nEND\n", 1, "40000"},
        {"minus before a name", "1 DIALOG 0, 0, 1, 1\nSTYLE -WS_POPUP\n", 2, "WS_POPUP"},
        {"missing header", "#include \"nope.h\"\n", 1, "nope.h"},
        {"unsupported directive", "\n\n#if 1\n", 3, "#if 1"},
        {"undefined dialog", "2 DIALOG 0, 0, 1, 1\nSTYLE 0\nBEGIN\nEND\n", 4, "dialog 1"},
        {"undefined dialog, no final line feed", "2 DIALOG 0, 0, 1, 1\nSTYLE 0\nBEGIN\nEND", 4, "dialog 1"},
        {"empty script", "", 1, "dialog 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogTemplate d;
        std::string error;
        // Every case asks for dialog 1, so cases without a dialog 1 fail with "dialog 1" in the
        // message.
        ASSERT_FALSE(Parse(c.script, 1, d, error));
        EXPECT_NE(error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << error;
        EXPECT_NE(error.find(c.token), std::string::npos) << error;
    }
}

// A fault in an included header is reported with the header's own name and its line within that
// header, not the script's line of the #include.
TEST(DialogTemplate, MalformedHeadersAreRejectedWithTheirNameAndLine)
{
    struct Case {
        const char *name;
        std::string header;
        const char *expected;
    };
    const Case cases[] = {
        {"value that is no number", "// x\n#define IDC_A IDC_B\n", "bad.h line 2: "},
        {"function-like macro", "#define F(x) (x)\n", "bad.h line 1: "},
        {"text outside directives", "#define A 1\nint x;\n", "bad.h line 2: "},
        {"redefinition", "#define A 1\n#define A 2\n", "bad.h line 2: "},
        {"redefinition of a style", "#define WS_POPUP 1\n", "bad.h line 1: "},
        {"unterminated comment", "#define A 1\n/*\n", "bad.h line 2: "},
    };
    // The script itself is valid; only the bad.h text changes from case to case.
    const std::string script = "#include \"bad.h\"\n1 DIALOG 0, 0, 1, 1\nSTYLE 0\nBEGIN\nEND\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogTemplate d;
        std::string error;
        // The map holds only bad.h, so Headers plays no part here.
        ASSERT_FALSE(ParseDialogTemplate(script, {{"bad.h", c.header}}, 1, &d, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// A name defined twice is refused only when the value differs. Here A is 5 both in a.h and in the
// script, and A then names dialog 5.
TEST(DialogTemplate, SameValueRedefinitionIsAccepted)
{
    const std::string script = "#include \"a.h\"\n#define A 5\nA DIALOG 0, 0, 1, 1\nSTYLE 0\nBEGIN\nEND\n";
    DialogTemplate d;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(script, {{"a.h", "#define A 5\n"}}, 5, &d, &error)) << error;
    EXPECT_EQ(d.id, 5);
}

// The dialogs a script declares, in script order, with ids written as names
// or numbers; a script ParseDialogTemplate refuses gives no list, with its
// reason.
TEST(DialogTemplate, DialogIdsInScriptListsEachDialogInOrder)
{
    struct Case {
        const char *name;
        std::string script;
        // An empty ids with a null error means a script declaring no dialog, which is accepted.
        std::vector<int> ids; // empty: refused, with `error` in the message
        const char *error;
    };
    const std::string dialog = " DIALOG 0, 0, 1, 1\nSTYLE 0\nBEGIN\nEND\n";
    const Case cases[] = {
        {"none", "#include \"ids.h\"\n// nothing but a comment\n", {}, nullptr},
        {"one", "#include \"ids.h\"\nIDD_ONE" + dialog, {7}, nullptr},
        {"three, not sorted",
         "#include \"ids.h\"\n9" + dialog + "IDD_ONE" + dialog + "0x2" + dialog,
         {9, 7, 2},
         nullptr},
        {"the same id twice",
         "#include \"ids.h\"\n7" + dialog + "IDD_ONE" + dialog,
         {},
         "second definition of dialog 7"},
        {"a fault in the last",
         "#include \"ids.h\"\n3" + dialog + "4 DIALOG 0, 0, 1, 1\nSTYLE WS_NOPE\n",
         {},
         "WS_NOPE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list is filled with a value beforehand, so the "none" case proves that a successful
        // read replaces the list rather than appending to it.
        std::vector<int> ids = {12345};
        std::string error;
        // Unlike ParseDialogTemplate, no id is asked for, so a script with no dialog at all reads
        // without error.
        const bool read = layer::DialogIdsInScript(c.script, Headers, &ids, &error);
        if (c.error) {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(ids, c.ids);
        }
    }
}
