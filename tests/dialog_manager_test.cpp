// The layer's dialog manager and common file dialog, below the editor: what
// reaches a dialog procedure, and what the controls and the file dialog keep.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "headless_driver.h"
#include "resource.h"
#include "template_ids.h"
#include "test_files.h"
#include "windows_api.h"

namespace {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Message> g_messages;
INT_PTR g_initAnswer = TRUE;

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_messages.push_back({message, wParam, lParam});
    if (message == WM_INITDIALOG) {
        // The list and any other stop before Load... go off, so that Load...
        // is the first stop that takes the focus.
        for (int id : testtemplate::TabStops()) {
            if (id == IDC_LOAD)
                break;
            EnableWindow(GetDlgItem(dialog, id), FALSE);
        }
        EnableWindow(GetDlgItem(dialog, IDC_ENTRY_LIST), FALSE);
        return g_initAnswer;
    }
    return FALSE;
}

std::vector<WPARAM> Commands()
{
    std::vector<WPARAM> commands;
    for (const Message &m : g_messages)
        if (m.message == WM_COMMAND)
            commands.push_back(m.wParam);
    return commands;
}

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        g_initAnswer = TRUE;
        ASSERT_TRUE(ui.Open(RecordingProc, 1234));
        dialog = ui.Dialog();
        list = GetDlgItem(dialog, IDC_ENTRY_LIST);
        edit = GetDlgItem(dialog, IDC_ENTRY_TEXT);
    }
    headless::Driver ui;
    HWND dialog = nullptr, list = nullptr, edit = nullptr;
};

} // namespace

TEST_F(DialogManagerTest, InitDialogComesFirstWithTheParameterAndFocusFollowsItsAnswer)
{
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages[0].message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(g_messages[0].lParam, 1234);
    const HWND first = GetDlgItem(dialog, testtemplate::TabStops().at(0));
    EXPECT_EQ(g_messages[0].wParam, reinterpret_cast<WPARAM>(first)); // the first stop before it ran
    EXPECT_EQ(ui.FocusId(), IDC_LOAD); // the stops before it are disabled now, so the first is Load...

    g_initAnswer = FALSE;
    ASSERT_TRUE(ui.Open(RecordingProc));
    EXPECT_EQ(ui.FocusId(), 0);
}

TEST_F(DialogManagerTest, CommandsCarryIdentifierAndNotification)
{
    EnableWindow(list, TRUE);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
    g_messages.clear();
    ui.Click(IDC_SAVE);
    ui.PickRow(IDC_ENTRY_LIST, 0);
    ui.Key(layer::Key::Escape);
    ui.Focus(IDC_ENTRY_TEXT);
    ui.Key(layer::Key::Enter);
    EXPECT_EQ(Commands(),
              (std::vector<WPARAM>{MAKEWPARAM(IDC_SAVE, BN_CLICKED), MAKEWPARAM(IDC_ENTRY_LIST, LBN_SELCHANGE),
                                   MAKEWPARAM(IDCANCEL, 0), MAKEWPARAM(IDOK, 0)}));
}

// Enter presses the focused push button only while it is the default one: a
// push button becomes the default when Tab, WM_NEXTDLGCTL or a click gives it
// the focus, but not when the answer to WM_INITDIALOG does. Otherwise Enter
// sends the template's default button, else IDOK.
TEST_F(DialogManagerTest, EnterPressesTheFocusedButtonOnlyWhenItIsTheDefault)
{
    using testtemplate::StopAfter;
    auto nextDlgCtl = [this](WPARAM w, LPARAM l) { SendMessageA(dialog, WM_NEXTDLGCTL, w, l); };
    auto focusOn = [&](int id) { nextDlgCtl(reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE); };
    HWND close = GetDlgItem(dialog, IDC_CLOSE);
    // The template's stops around the ones named here, wherever it puts them.
    const int afterLoad = StopAfter(IDC_LOAD), beforeEdit = StopAfter(IDC_ENTRY_TEXT, true),
              afterClose = StopAfter(IDC_CLOSE);
    for (int button : {afterLoad, beforeEdit, afterClose})
        ASSERT_TRUE(testtemplate::IsPushButton(button)) << button;
    struct Step {
        const char *what;
        std::function<void()> move;
        int focus;
        WPARAM enter;
    };
    const Step steps[] = {
        {"first focus", [] {}, IDC_LOAD, IDOK},
        {"Tab to a button", [this] { ui.Key(layer::Key::Tab); }, afterLoad, static_cast<WPARAM>(afterLoad)},
        {"Tab off the buttons",
         [&] {
             focusOn(beforeEdit);
             ui.Key(layer::Key::Tab);
         },
         IDC_ENTRY_TEXT, IDOK},
        {"a click", [this] { ui.Click(IDC_SET); }, IDC_SET, IDC_SET},
        {"a click off the buttons", [this] { ui.Focus(IDC_ENTRY_TEXT); }, IDC_ENTRY_TEXT, IDOK},
        {"a button pressed down", [this] { ui.Focus(IDC_ADD); }, IDC_ADD, IDC_ADD},
        {"WM_NEXTDLGCTL to a control", [&] { nextDlgCtl(reinterpret_cast<WPARAM>(close), TRUE); }, IDC_CLOSE,
         IDC_CLOSE},
        {"WM_NEXTDLGCTL to the next stop", [&] { nextDlgCtl(0, FALSE); }, afterClose, static_cast<WPARAM>(afterClose)},
        {"WM_NEXTDLGCTL to the previous stop", [&] { nextDlgCtl(1, FALSE); }, IDC_CLOSE, IDC_CLOSE},
        {"WM_NEXTDLGCTL to the edit box", [&] { nextDlgCtl(reinterpret_cast<WPARAM>(edit), TRUE); }, IDC_ENTRY_TEXT,
         IDOK},
        {"a template with a default button",
         [this] {
             dialog->defId = IDC_DELETE;
             ui.Focus(IDC_ENTRY_TEXT);
         },
         IDC_ENTRY_TEXT, IDC_DELETE},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.move();
        EXPECT_EQ(ui.FocusId(), s.focus);
        g_messages.clear();
        ui.Key(layer::Key::Enter);
        EXPECT_EQ(Commands(), std::vector<WPARAM>{MAKEWPARAM(s.enter, BN_CLICKED)});
    }
}

// Off a list or an edit box the arrows move the focus within the control's
// group (from one WS_GROUP control to the next), wrapping and skipping what
// is disabled; a push button reached so becomes the default. The list is
// disabled here; the editor's first group begins with the disabled credit
// line and the list before Load..., and the status line begins a group of
// buttons.
TEST_F(DialogManagerTest, ArrowsWalkTheGroupOfTheFocusedControl)
{
    using layer::Key;
    using testtemplate::GroupAfter;
    const std::vector<int> first = testtemplate::GroupOf(IDC_LOAD);
    ASSERT_EQ(testtemplate::GroupOf(IDC_ENTRY_LIST), first);
    ASSERT_NE(first.front(), IDC_LOAD); // a disabled control to wrap past
    const int afterLoad = GroupAfter(IDC_LOAD), beforeEdit = GroupAfter(IDC_ENTRY_TEXT, true),
              beforeDelete = GroupAfter(IDC_DELETE, true), afterStatus = GroupAfter(IDC_STATUS);
    for (int button : {afterLoad, beforeEdit, first.back(), beforeDelete, afterStatus})
        ASSERT_TRUE(testtemplate::IsPushButton(button)) << button;
    ASSERT_EQ(testtemplate::GroupOf(IDC_STATUS).front(), IDC_STATUS);
    struct Step {
        const char *what;
        int from;
        Key key;
        int focus;
    };
    const Step steps[] = {
        {"Right to the next button", IDC_LOAD, Key::Right, afterLoad},
        {"Down into the edit box", beforeEdit, Key::Down, IDC_ENTRY_TEXT},
        {"the edit box keeps its arrows", IDC_ENTRY_TEXT, Key::Up, IDC_ENTRY_TEXT},
        {"Down wraps past the disabled", first.back(), Key::Down, IDC_LOAD},
        {"Up wraps backwards", IDC_LOAD, Key::Up, first.back()},
        {"Left from Delete", IDC_DELETE, Key::Left, beforeDelete},
        {"Up to the status line", afterStatus, Key::Up, IDC_STATUS},
        {"Right from the status line", IDC_STATUS, Key::Right, afterStatus},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (ui.FocusId() != s.from)
            SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, s.from)), TRUE);
        ASSERT_EQ(ui.FocusId(), s.from);
        ui.Key(s.key);
        EXPECT_EQ(ui.FocusId(), s.focus);
    }
    ui.Key(Key::Left); // to the status line, off the buttons: Enter means IDOK again
    g_messages.clear();
    ui.Key(Key::Enter);
    ui.Key(Key::Tab); // the status line is no stop: Tab goes on to the next
    const int afterStatusStop = testtemplate::StopAfter(IDC_STATUS);
    EXPECT_EQ(ui.FocusId(), afterStatusStop);
    const int next = GroupAfter(afterStatusStop);
    ASSERT_TRUE(testtemplate::IsPushButton(next));
    ui.Key(Key::Down);
    ui.Key(Key::Enter); // the button Down reached, the default now
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(IDOK, 0), MAKEWPARAM(next, 0)}));
}

// A disabled control keeps the focus and takes no keys at all; the window's
// close box still works, and a click elsewhere gives the keys back.
TEST_F(DialogManagerTest, ADisabledControlKeepsTheFocusAndTakesNoKeys)
{
    ui.Key(layer::Key::Tab);
    const int button = testtemplate::StopAfter(IDC_LOAD);
    ASSERT_EQ(ui.FocusId(), button);
    ASSERT_TRUE(testtemplate::IsPushButton(button));
    EnableWindow(GetDlgItem(dialog, button), FALSE);
    EXPECT_EQ(ui.FocusId(), button);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, button));
    g_messages.clear();
    for (layer::Key key : {layer::Key::Tab, layer::Key::Enter, layer::Key::Escape, layer::Key::Space, layer::Key::Down})
        ui.Key(key);
    ui.Key(layer::Key::Tab, true);
    EXPECT_EQ(ui.FocusId(), button);
    EXPECT_TRUE(Commands().empty());
    ui.CloseBox();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, 0)});
    ui.Focus(IDC_ENTRY_TEXT);
    ui.Key(layer::Key::Tab);
    EXPECT_EQ(ui.FocusId(), testtemplate::StopAfter(IDC_ENTRY_TEXT));
}

// A dialog the program runs over another is owned by it, as a message box
// is: a backend shows it over the owner, modal to it.
TEST_F(DialogManagerTest, ADialogRunOverAnotherIsOwnedByIt)
{
    HWND inner = nullptr, owner = nullptr;
    ui.Script([&](headless::Driver &d) {
        inner = d.Dialog();
        owner = inner->owner;
    });
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_EDITOR), dialog, RecordingProc, 0),
              headless::Driver::ranOutResult);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, dialog);
    EXPECT_EQ(owner, dialog);
    EXPECT_EQ(ui.Dialog(), dialog);
}

TEST_F(DialogManagerTest, ListMessages)
{
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    for (const char *row : {"a", "b", "c"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 3, 0), LB_ERR); // out of range: unchanged
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Commands().size(), 0u); // nothing the program does is reported back
}

TEST_F(DialogManagerTest, SetCurSelScrollsTheRowIntoView)
{
    for (int i = 0; i < 1000; ++i)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("r"));
    SendMessageA(list, LB_SETCURSEL, 900, 0);
    int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_LE(top, 900);
    EXPECT_GT(top + list->pageRows, 900);
}

TEST_F(DialogManagerTest, TextsAndTheEditLimit)
{
    char buffer[8];
    SetDlgItemTextA(dialog, IDC_STATUS, "0123456789");
    EXPECT_EQ(GetWindowTextLengthA(GetDlgItem(dialog, IDC_STATUS)), 10);
    EXPECT_EQ(GetDlgItemTextA(dialog, IDC_STATUS, buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "0123456");

    // Typing stops at the default limit; the program may set longer text.
    ui.SetText(IDC_ENTRY_TEXT, std::string(0x7FFF, 'a'));
    EXPECT_EQ(GetWindowTextLengthA(edit), 0x7FFF);
    ui.Type("b");
    EXPECT_EQ(GetWindowTextLengthA(edit), 0x7FFF);
    SetWindowTextA(edit, std::string(40000, 'c').c_str());
    EXPECT_EQ(GetWindowTextLengthA(edit), 40000);
}

TEST_F(DialogManagerTest, UnknownHandlesAndIdentifiersAreRefused)
{
    EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
    EXPECT_FALSE(SetDlgItemTextA(dialog, 4242, "x"));
    EXPECT_EQ(SendDlgItemMessageA(dialog, 4242, LB_GETCOUNT, 0, 0), 0);
    HWND bogus = reinterpret_cast<HWND>(&g_messages);
    EXPECT_FALSE(EnableWindow(bogus, TRUE));
    EXPECT_EQ(GetWindowTextLengthA(bogus), 0);
}

// Both are misuse, which a debug build of the layer reports and aborts on
// (layer_misuse_test.cpp); a release build gives -1.
TEST(DialogManager, MissingTemplateOrBackendGivesMinusOne)
{
    EXPECT_DEBUG_DEATH(EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_EDITOR), nullptr, RecordingProc, 0), -1),
                       "no backend");
    headless::Driver ui;
    EXPECT_DEBUG_DEATH(EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, RecordingProc, 0), -1),
                       "dialog template 999");
}

TEST(DialogUnits, BecomePixelsFromTheFontsBaseUnits)
{
    layer::PixelRect r = layer::DialogUnitsToPixels(7, 7, 398, 128, 6, 13);
    EXPECT_EQ(r.x, 11);
    EXPECT_EQ(r.y, 11);
    EXPECT_EQ(r.cx, 597);
    EXPECT_EQ(r.cy, 208);
}

// The common file dialog, as the editor's Load calls it.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        existing = dir.File("table.eng");
        ASSERT_TRUE(testfiles::WriteBytes(existing, ""));
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
        ofn.lpstrFilter = "Texts (*.eng)\0*.eng\0All\0*.*\0";
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = sizeof buffer;
        ofn.Flags = OFN_FILEMUSTEXIST;
        ofn.lpstrDefExt = "eng";
        strcpy(buffer, "untouched");
    }
    BOOL Choose(const std::string &answer)
    {
        ui.AnswerFileDialog(answer);
        return GetSaveFileNameA(&ofn);
    }
    headless::Driver ui;
    testfiles::TempDir dir;
    std::string existing;
    char buffer[MAX_PATH];
    OPENFILENAMEA ofn = {};
};

TEST_F(FileDialogTest, FillsTheBufferOnlyWithAnAcceptedName)
{
    EXPECT_TRUE(Choose(existing));
    EXPECT_EQ(std::string(buffer), existing);
    EXPECT_EQ(std::string(buffer + ofn.nFileOffset), "table.eng");
    EXPECT_EQ(std::string(buffer + ofn.nFileExtension), "eng");

    struct Case {
        const char *what;
        std::string answer;
    };
    for (const Case &c :
         {Case{"no such file", dir.File("absent.eng")}, Case{"a directory", dir.Path()}, Case{"empty", ""}}) {
        SCOPED_TRACE(c.what);
        strcpy(buffer, "untouched");
        EXPECT_FALSE(Choose(c.answer));
        EXPECT_STREQ(buffer, "untouched");
    }
    ui.CancelFileDialog();
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(FileDialogTest, AddsTheDefaultExtensionToANameWithoutOne)
{
    EXPECT_TRUE(Choose(dir.File("table")));
    EXPECT_EQ(std::string(buffer), existing);
    ofn.Flags = 0;
    EXPECT_TRUE(Choose(dir.File("new.txt")));
    EXPECT_EQ(std::string(buffer), dir.File("new.txt"));
}

TEST_F(FileDialogTest, RefusesAPathLongerThanTheBuffer)
{
    char small[16];
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    strcpy(small, "untouched");
    EXPECT_FALSE(Choose(existing));
    EXPECT_STREQ(small, "untouched");
}

TEST_F(FileDialogTest, RefusesARecordOfTheWrongSize)
{
    ofn.lStructSize = 12;
    EXPECT_FALSE(Choose(existing));
    EXPECT_TRUE(ui.FileRequests().empty());
}

// A refused name is explained in a box from the form, and the chooser opens
// again on the typed name and the filter the user had chosen.
TEST_F(FileDialogTest, RefusesANameSaysWhyAndAsksAgainWithItKept)
{
    struct Case {
        const char *what;
        std::string utf8;
        std::string reason;
    };
    const Case cases[] = {
        {"no such file", dir.File("absent.eng"), "File not found.\nCheck the file name and try again."},
        {"a name the code page cannot hold", dir.File("\xCE\xA9.eng"),
         "The name of this file has characters that cannot be used here.\nRename the file, or choose another one."},
        {"too long for the buffer", dir.File(std::string(MAX_PATH, 'x')), "The file name is too long."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        headless::Driver fresh; // its own log of boxes and requests
        fresh.AnswerFileDialogUtf8(c.utf8, 1);
        fresh.AnswerFileDialog(existing);
        ofn.nFilterIndex = 1;
        EXPECT_TRUE(GetSaveFileNameA(&ofn));
        EXPECT_EQ(std::string(buffer), existing);
        EXPECT_EQ(ofn.nFilterIndex, 2u); // the filter the user last chose
        ASSERT_EQ(fresh.MessageBoxes().size(), 1u);
        EXPECT_EQ(fresh.MessageBoxes()[0].text, c.reason);
        EXPECT_EQ(fresh.MessageBoxes()[0].caption, "Save As");
        EXPECT_EQ(fresh.MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        ASSERT_EQ(fresh.FileRequests().size(), 2u);
        EXPECT_EQ(fresh.FileRequests()[0].filterIndex, 0);
        EXPECT_EQ(fresh.FileRequests()[1].initialName, c.utf8);
        EXPECT_EQ(fresh.FileRequests()[1].filterIndex, 1);
    }
}

// The caller's buffer reaches the chooser in UTF-8.
TEST_F(FileDialogTest, TheBuffersNameStartsTheChooser)
{
    strcpy(buffer, "caf\xE9.eng");
    ui.CancelFileDialog();
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    ASSERT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_EQ(ui.FileRequests()[0].initialName, "caf\xC3\xA9.eng");
    EXPECT_STREQ(buffer, "caf\xE9.eng");
}
