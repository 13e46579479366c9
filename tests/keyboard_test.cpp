// The keyboard and the clipboard as Windows users know them: Space presses a
// push button when it comes up, a list selects by the first character typed,
// a one-line edit box pastes one line within its limit, its Ctrl keys do what
// a dialog's edit box does, its context menu offers what can act, and Alt+F4
// is the close box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless_driver.h"
#include "template_ids.h"
#include "windows_api.h"

using layer::Key;

namespace {

std::vector<WPARAM> g_commands;

INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wParam);
    return message == WM_INITDIALOG;
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_commands.clear();
        ASSERT_TRUE(ui.Open(RecordingProc));
        dialog = ui.Dialog();
        list = GetDlgItem(dialog, IDC_ENTRY_LIST);
        edit = GetDlgItem(dialog, IDC_ENTRY_TEXT);
    }
    void Rows(const std::vector<std::string> &rows, int selected)
    {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (const std::string &row : rows)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        ui.Focus(IDC_ENTRY_LIST);
        g_commands.clear();
    }
    headless::Driver ui;
    HWND dialog = nullptr, list = nullptr, edit = nullptr;
};

WPARAM Clicked(int id)
{
    return MAKEWPARAM(id, BN_CLICKED);
}

} // namespace

// A push button goes down with Space and is pressed once when Space comes up,
// however long the key repeats; Esc or a focus move while it is down cancels
// the press. Enter acts at once, and with each repeat.
TEST_F(KeyboardTest, SpacePressesAButtonWhenItComesUp)
{
    struct Case {
        const char *what;
        std::function<void(headless::Driver &)> keys;
        std::vector<WPARAM> commands;
        int focus;
    };
    const Case cases[] = {
        {"down and up",
         [](headless::Driver &d) { d.Key(Key::Space), d.KeyUp(Key::Space); },
         {Clicked(IDC_SAVE)},
         IDC_SAVE},
        {"held, repeating",
         [](headless::Driver &d) {
             for (int k = 0; k < 9; ++k)
                 d.Key(Key::Space);
             d.KeyUp(Key::Space);
         },
         {Clicked(IDC_SAVE)},
         IDC_SAVE},
        {"down, then Esc, then up",
         [](headless::Driver &d) { d.Key(Key::Space), d.Key(Key::Escape), d.KeyUp(Key::Space); },
         {Clicked(IDCANCEL)},
         IDC_SAVE},
        {"down, then Tab, then up",
         [](headless::Driver &d) { d.Key(Key::Space), d.Key(Key::Tab), d.KeyUp(Key::Space); },
         {},
         IDC_ENTRY_TEXT},
        {"up alone", [](headless::Driver &d) { d.KeyUp(Key::Space); }, {}, IDC_SAVE},
        {"Enter held",
         [](headless::Driver &d) { d.Key(Key::Enter), d.Key(Key::Enter), d.KeyUp(Key::Enter); },
         {Clicked(IDC_SAVE), Clicked(IDC_SAVE)},
         IDC_SAVE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui.Focus(IDC_SAVE);
        g_commands.clear();
        c.keys(ui);
        EXPECT_EQ(g_commands, c.commands);
        EXPECT_EQ(ui.FocusId(), c.focus);
        EXPECT_FALSE(ui.Pushed(IDC_SAVE));
    }
    ui.Focus(IDC_SAVE);
    ui.Key(Key::Space);
    EXPECT_TRUE(ui.Pushed(IDC_SAVE)); // drawn pushed while Space is down
    ui.KeyUp(Key::Space);
    EXPECT_FALSE(ui.Pushed(IDC_SAVE));

    // Disabled while it is down: it comes up unpressed.
    ui.Key(Key::Space);
    EnableWindow(GetDlgItem(dialog, IDC_SAVE), FALSE);
    g_commands.clear();
    ui.KeyUp(Key::Space);
    EXPECT_FALSE(ui.Pushed(IDC_SAVE));
    EXPECT_TRUE(g_commands.empty());
}

// A typed character selects the next row that starts with it, ignoring case
// (Windows-1252 letters too), wrapping to the top, and tells the program as a
// user's selection; with no such row nothing changes.
TEST_F(KeyboardTest, AListSelectsTheNextRowStartingWithTheTypedCharacter)
{
    const std::vector<std::string> rows = {"apple", "Banana", "avocado", "", "\xC4pfel", " space", "\xE4ther"};
    struct Case {
        int selected;
        char typed;
        int after; // -2: no change and no notification
    };
    const Case cases[] = {
        {-1, 'a', 0}, {0, 'a', 2},    {2, 'A', 0},    {0, 'b', 1},    {1, 'B', 1},
        {0, 'z', -2}, {0, '\xE4', 4}, {4, '\xC4', 6}, {6, '\xE4', 4}, {3, ' ', 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("typed '") + c.typed + "' from row " + std::to_string(c.selected));
        Rows(rows, c.selected);
        ui.Char(c.typed);
        if (c.after == -2) {
            EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), c.selected);
            EXPECT_TRUE(g_commands.empty());
        } else {
            EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), c.after);
            EXPECT_EQ(g_commands, std::vector<WPARAM>{MAKEWPARAM(IDC_ENTRY_LIST, LBN_SELCHANGE)});
        }
    }
    // Space is a typed space there; with Alt held a letter is a mnemonic, not
    // a search.
    Rows(rows, 0);
    ui.Key(Key::Space);
    ui.KeyUp(Key::Space);
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 5);
    Rows(rows, 0);
    ui.Char('a', true);
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 0);
    EXPECT_TRUE(g_commands.empty());
}

// A row clicked moves the focus as Tab would: the default push button goes
// back to the template's (none here), so no button keeps the dark frame.
TEST_F(KeyboardTest, ARowClickTakesTheDefaultFrameOffTheButtons)
{
    Rows({"a", "b"}, -1);
    ui.Click(IDC_SET);
    EXPECT_EQ(ui.DefaultId(), IDC_SET);
    ui.PickRow(IDC_ENTRY_LIST, 1);
    EXPECT_EQ(ui.FocusId(), IDC_ENTRY_LIST);
    EXPECT_EQ(ui.DefaultId(), 0);
}

// A one-line edit box pastes up to the first line break, and cuts the paste
// to the room its limit leaves over the selection; a text the program set
// past the limit takes nothing more.
TEST_F(KeyboardTest, APasteIsOneLineWithinTheLimit)
{
    struct Case {
        const char *what;
        std::string before;
        int limit; // 0: the default
        std::string clipboard;
        int start, end;
        std::string after;
    };
    const std::string big(40000, 'x');
    const Case cases[] = {
        {"one line", "ab", 0, "first line", -1, -1, "abfirst line"},
        {"two lines", "", 0, "first line\nsecond line", -1, -1, "first line"},
        {"CR LF", "", 0, "first\r\nsecond", -1, -1, "first"},
        {"a lone CR", "", 0, "first\rsecond", -1, -1, "first"},
        {"over the selection", "abcdef", 0, "XY", 1, 4, "aXYef"},
        {"a line break first", "abc", 0, "\nsecond", 0, 1, "bc"},
        {"past the limit", "abc", 8, "0123456789", -1, -1, "abc01234"},
        {"past the limit, over a selection", "abcdef", 8, "0123456789", 0, 6, "01234567"},
        {"the default limit", "", 0, big, -1, -1, std::string(0x7FFF, 'x')},
        {"a box filled past its limit", "abcdef", 4, "XY", 2, 3, "abdef"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui.Focus(IDC_ENTRY_TEXT);
        SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
        if (c.limit == 0)
            edit->limit = 0x7FFF; // the limit a new box starts with
        SetWindowTextA(edit, c.before.c_str());
        ui.Paste(c.clipboard, c.start, c.end);
        EXPECT_EQ(ui.Text(IDC_ENTRY_TEXT), c.after);
    }
}

// The context menu's items, as a Windows edit control enables them.
TEST_F(KeyboardTest, TheEditMenuOffersWhatCanAct)
{
    struct Case {
        const char *what;
        std::string text;
        int start, end;
        bool canUndo, clipboard;
        layer::EditMenu menu; // undo, cut, copy, paste, delete, select all
    };
    const Case cases[] = {
        {"empty", "", 0, 0, false, false, {false, false, false, false, false, false}},
        {"empty, a text on the clipboard", "", 0, 0, false, true, {false, false, false, true, false, false}},
        {"a caret in text, after typing", "abc", 1, 1, true, false, {true, false, false, false, false, true}},
        {"part selected", "abc", 2, 0, false, false, {false, true, true, false, true, true}},
        {"all selected", "abc", 0, 3, false, true, {false, true, true, true, true, false}},
    };
    ui.Focus(IDC_ENTRY_TEXT);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetWindowTextA(edit, c.text.c_str());
        layer::EditMenu m = layer::EditMenuFor(edit, c.start, c.end, c.canUndo, c.clipboard);
        EXPECT_EQ(
            (std::vector<bool>{m.undo, m.cut, m.copy, m.paste, m.clear, m.selectAll}),
            (std::vector<bool>{c.menu.undo, c.menu.cut, c.menu.copy, c.menu.paste, c.menu.clear, c.menu.selectAll}));
    }
    EnableWindow(edit, FALSE); // a disabled box has nothing to offer
    layer::EditMenu none = layer::EditMenuFor(edit, 0, 3, true, true);
    EXPECT_FALSE(none.undo || none.cut || none.copy || none.paste || none.clear || none.selectAll);
}

// The menu as shown: Windows' items in Windows' order, a separator after Undo
// and one before Select All, each item enabled as EditMenuFor says.
TEST_F(KeyboardTest, TheEditMenuHasSeparatorsWhereWindowsHasThem)
{
    ui.Focus(IDC_ENTRY_TEXT);
    SetWindowTextA(edit, "abc");
    struct Shown {
        std::string text; // "-" for a separator
        layer::EditAction action;
        bool enabled;
        bool operator==(const Shown &o) const { return text == o.text && action == o.action && enabled == o.enabled; }
    };
    using A = layer::EditAction;
    const std::vector<Shown> expected = {
        {"&Undo", A::Undo, true},    {"-", A::Nothing, false},
        {"Cu&t", A::Cut, true},      {"&Copy", A::Copy, true},
        {"&Paste", A::Paste, false}, {"&Delete", A::Clear, true},
        {"-", A::Nothing, false},    {"Select &All", A::SelectAll, true},
    };
    std::vector<Shown> shown;
    for (const layer::EditMenuItem &item : layer::EditMenuItems(edit, 1, 2, true, false))
        shown.push_back({item.Separator() ? "-" : item.text, item.action, item.enabled});
    EXPECT_EQ(shown, expected);

    // The same items for a disabled box, none of them enabled.
    EnableWindow(edit, FALSE);
    std::vector<layer::EditMenuItem> off = layer::EditMenuItems(edit, 1, 2, true, true);
    ASSERT_EQ(off.size(), expected.size());
    for (const layer::EditMenuItem &item : off)
        EXPECT_FALSE(item.enabled);
}

// A dialog's edit box without the version 6 common controls: Ctrl+C, X, V
// and Z copy, cut, paste and undo, whatever the case; Ctrl+A and every other
// Ctrl key neither select nor type anything. A disabled box takes none.
TEST_F(KeyboardTest, CtrlKeysInTheEditBoxAsInADialogsEditControl)
{
    using A = layer::EditAction;
    const struct {
        char key;
        A action;
    } cases[] = {
        {'a', A::Nothing}, {'A', A::Nothing},    {'c', A::Copy},     {'C', A::Copy},           {'x', A::Cut},
        {'v', A::Paste},   {'z', A::Undo},       {'Z', A::Undo},     {'y', A::Nothing},        {'i', A::Nothing},
        {'m', A::Nothing}, {'h', A::Nothing},    {'u', A::Nothing},  {'1', A::Nothing},        {'/', A::Nothing},
        {'[', A::Nothing}, {'\x01', A::Nothing}, {'\b', A::Nothing}, {'\x7f', A::DeleteToEnd},
    };
    ui.Focus(IDC_ENTRY_TEXT);
    SetWindowTextA(edit, "Banana");
    g_commands.clear();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("Ctrl+") + c.key);
        EXPECT_EQ(layer::EditCtrlKey(edit, c.key), c.action);
    }
    // Asking changes nothing: the text stays, and the program hears nothing.
    EXPECT_EQ(ui.Text(IDC_ENTRY_TEXT), "Banana");
    EXPECT_TRUE(g_commands.empty());

    EnableWindow(edit, FALSE);
    for (char key : {'c', 'x', 'v', 'z'})
        EXPECT_EQ(layer::EditCtrlKey(edit, key), A::Nothing) << key;
}

// Alt+F4 is the window's close box wherever the focus is, even on a disabled
// control where Esc does nothing: IDCANCEL to the dialog. F4 alone, and the
// dialog's keys with Alt held, are not the dialog's.
TEST_F(KeyboardTest, AltF4IsTheCloseBox)
{
    struct Case {
        const char *what;
        std::function<void(headless::Driver &)> keys;
        std::vector<WPARAM> commands;
    };
    const Case cases[] = {
        {"Alt+F4", [](headless::Driver &d) { d.Key(Key::F4, false, true); }, {Clicked(IDCANCEL)}},
        {"Alt+F4 held",
         [](headless::Driver &d) { d.Key(Key::F4, false, true), d.Key(Key::F4, false, true); },
         {Clicked(IDCANCEL), Clicked(IDCANCEL)}},
        {"Alt+Shift+F4", [](headless::Driver &d) { d.Key(Key::F4, true, true); }, {Clicked(IDCANCEL)}},
        {"F4", [](headless::Driver &d) { d.Key(Key::F4); }, {}},
        {"Alt+Enter", [](headless::Driver &d) { d.Key(Key::Enter, false, true); }, {}},
        {"Alt+Esc", [](headless::Driver &d) { d.Key(Key::Escape, false, true); }, {}},
        {"Alt+Tab", [](headless::Driver &d) { d.Key(Key::Tab, false, true); }, {}},
    };
    for (int focus : {IDC_ENTRY_TEXT, IDC_SAVE}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " with the focus on " + std::to_string(focus));
            ui.Focus(focus);
            g_commands.clear();
            c.keys(ui);
            EXPECT_EQ(g_commands, c.commands);
            EXPECT_EQ(ui.FocusId(), focus);
        }
    }

    ui.Focus(IDC_SAVE);
    EnableWindow(GetDlgItem(dialog, IDC_SAVE), FALSE);
    g_commands.clear();
    ui.Key(Key::Escape);
    EXPECT_TRUE(g_commands.empty());
    ui.Key(Key::F4, false, true);
    EXPECT_EQ(g_commands, std::vector<WPARAM>{Clicked(IDCANCEL)});
}

// On a message box Alt+F4 answers as Esc and the close box do: Cancel where
// there is one, OK on a box with only OK, and nothing on a Yes/No question,
// which stays up (Enter then answers it).
TEST_F(KeyboardTest, AltF4OnAMessageBoxAnswersAsEscAndTheCloseBox)
{
    const struct {
        UINT type;
        int answer;
        bool staysUp;
    } boxes[] = {
        {MB_OK, IDOK, false},
        {MB_OKCANCEL, IDCANCEL, false},
        {MB_YESNO | MB_ICONQUESTION, IDYES, true},
        {MB_YESNO | MB_DEFBUTTON2, IDNO, true},
    };
    const struct {
        const char *what;
        std::function<void(headless::Driver &)> key;
    } ways[] = {
        {"Alt+F4", [](headless::Driver &d) { d.Key(Key::F4, false, true); }},
        {"Esc", [](headless::Driver &d) { d.Key(Key::Escape); }},
        {"the close box", [](headless::Driver &d) { d.CloseBox(); }},
    };
    for (const auto &box : boxes) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(way.what) + " on a box of type " + std::to_string(box.type));
            bool stayedUp = false;
            ui.AnswerMessageBoxWith([&](headless::Driver &d) {
                way.key(d);
                stayedUp = !d.Ended();
                d.Key(Key::Enter);
            });
            EXPECT_EQ(MessageBoxA(dialog, "Question?", "Lexivane", box.type), box.answer);
            EXPECT_EQ(stayedUp, box.staysUp);
        }
    }
}
