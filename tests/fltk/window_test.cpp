// The desktop backend's window on a real display: the layout from the
// template, FLTK's focus kept where the core has it, typing through the core,
// and the list drawn from the core's rows. Skipped without DISPLAY.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "key_table.h"
#include "dialog_window.h"
#include "display.h"
#include "fltk_backend.h"
#include "keyboard_owner.h"
#include "resource.h"
#include "template_ids.h"
#include "widgets.h"
#include "windows_api.h"

namespace {

std::vector<WPARAM> g_commands;

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wParam);
    return message == WM_INITDIALOG;
}

// Presses a key in the modal window shown by then (a message box), with the
// modifiers `state` held.
void PressInModal(int key, int state = 0)
{
    Fl::e_keysym = key;
    Fl::e_state = state;
    Fl::e_text = const_cast<char *>("");
    Fl::e_length = 0;
    Fl::modal()->handle(FL_KEYBOARD);
    if (Fl_Window *still = Fl::modal()) // the key comes up again
        still->handle(FL_KEYUP);
}

// A key as X delivers it to the window, with the modifiers `state` held:
// FLTK offers it to the focused widget, then to its parents. Ctrl and a
// letter give a control character, as X's lookup does.
void Press(Fl_Window *window, int key, int state = 0)
{
    Fl::e_keysym = key;
    Fl::e_state = state;
    static char text[2];
    bool printable = key >= ' ' && key < 0x7F;
    bool control = (state & FL_CTRL) && key >= 'a' && key <= 'z';
    text[0] = !printable ? '\0' : control ? static_cast<char>(key & 0x1F) : static_cast<char>(key);
    Fl::e_text = text;
    Fl::e_length = printable ? 1 : 0;
    Fl::handle(FL_KEYBOARD, window);
    Fl::handle(FL_KEYUP, window); // the key comes up again
}

class FltkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        // A server that resets when its last client leaves refuses
        // connections for a moment; the window tests come one after another.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fltkwin::OpenDisplay() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fltkwin::OpenDisplay());
        // The layout below is checked at 96 DPI, whatever the desktop's scale.
        setenv("GDK_SCALE", "1", 1);
        layer::SetBackend(&backend);
        g_commands.clear();
        dialog = layer::OpenDialog(IDD_EDITOR, PlainProc, 0);
        ASSERT_NE(dialog, nullptr);
        backend.Show(dialog);
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!backend.Painted(dialog) && std::chrono::steady_clock::now() < deadline) {
            Fl::wait(0.1);
            Fl::flush();
        }
        ASSERT_TRUE(backend.Painted(dialog));
        window = static_cast<fltkwin::DialogWindow *>(dialog->backendData);
    }
    void TearDown() override
    {
        if (dialog)
            layer::CloseDialog(dialog);
        layer::SetBackend(nullptr);
    }

    HWND Control(int id) const { return GetDlgItem(dialog, id); }
    Fl_Widget *Widget(int id) const { return static_cast<Fl_Widget *>(Control(id)->backendData); }
    fltkwin::EditBox *Edit() const { return static_cast<fltkwin::EditBox *>(Widget(IDC_ENTRY_TEXT)); }

    // A key press as X would deliver it to the focused edit box.
    void Type(const char *utf8)
    {
        Fl::e_keysym = 'x';
        Fl::e_state = 0;
        Fl::e_text = const_cast<char *>(utf8);
        Fl::e_length = static_cast<int>(std::string(utf8).size());
        Edit()->handle(FL_KEYBOARD);
    }

    fltkwin::FltkBackend backend;
    HWND dialog = nullptr;
    fltkwin::DialogWindow *window = nullptr;
};

} // namespace

TEST_F(FltkWindowTest, LaysTheTemplateOutInDialogUnitsOfTheMeasuredFont)
{
    fltkwin::BaseUnits units = fltkwin::MeasureBaseUnits();
    const layer::DialogTemplate editor = testtemplate::EditorTemplate();
    ASSERT_FALSE(editor.controls.empty());
    layer::PixelRect size = layer::DialogUnitsToPixels(0, 0, editor.cx, editor.cy, units.x, units.y);
    EXPECT_EQ(window->w(), size.cx);
    EXPECT_EQ(window->h(), size.cy);
    for (HWND c : dialog->controls) {
        auto *widget = static_cast<Fl_Widget *>(c->backendData);
        ASSERT_NE(widget, nullptr) << c->id;
        layer::PixelRect r = layer::DialogUnitsToPixels(c->x, c->y, c->cx, c->cy, units.x, units.y);
        EXPECT_EQ(widget->x(), r.x) << c->id;
        EXPECT_EQ(widget->y(), r.y) << c->id;
        EXPECT_EQ(widget->w(), r.cx) << c->id;
        EXPECT_EQ(widget->h(), r.cy) << c->id;
    }
    // Whole rows of the font's height inside the list's two-pixel frame.
    EXPECT_EQ(Control(IDC_ENTRY_LIST)->pageRows, (Widget(IDC_ENTRY_LIST)->h() - 4) / units.y);
    EXPECT_EQ(std::string(window->label()), "Lexivane");
}

// A dialog the program opens over its own is modal to it and placed over its
// middle, as a message box is; without a window manager the owner takes the
// keyboard back when it goes.
TEST_F(FltkWindowTest, ADialogWithAnOwnerIsModalOverItAndGivesTheKeyboardBack)
{
    HWND inner = layer::OpenDialog(IDD_EDITOR, PlainProc, 0, dialog);
    ASSERT_NE(inner, nullptr);
    backend.Show(inner);
    auto *innerWindow = static_cast<fltkwin::DialogWindow *>(inner->backendData);
    ASSERT_NE(innerWindow, nullptr);
    EXPECT_TRUE(innerWindow->modal());
    EXPECT_EQ(innerWindow->x() + innerWindow->w() / 2, window->x() + window->w() / 2);
    EXPECT_EQ(innerWindow->y() + innerWindow->h() / 2, window->y() + window->h() / 2);
    if (fltkwin::WindowManagerRunning()) { // then the window manager decides
        layer::CloseDialog(inner);
        return;
    }
    XSetInputFocus(fl_display, fl_xid(innerWindow), RevertToPointerRoot, CurrentTime);
    XSync(fl_display, False);
    layer::CloseDialog(inner);
    XSync(fl_display, False);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(fl_display, &focus, &revert);
    EXPECT_EQ(focus, fl_xid(window));
}

TEST_F(FltkWindowTest, FltkFocusFollowsTheCoreAndOnlyTheCore)
{
    Fl::focus(window);
    // From the first stop, where the focus starts, to the second.
    const int second = testtemplate::TabStops().at(1);
    layer::UserKey(dialog, layer::Key::Tab, false);
    EXPECT_EQ(dialog->focus, Control(second));
    EXPECT_EQ(Fl::focus(), Widget(second));
    layer::UserFocus(Control(IDC_ENTRY_TEXT));
    EXPECT_EQ(Fl::focus(), Widget(IDC_ENTRY_TEXT));
    // FLTK's own navigation asks the widgets; only the core's focus accepts.
    EXPECT_FALSE(Widget(IDC_SAVE)->take_focus());
    EXPECT_FALSE(Widget(IDC_ENTRY_LIST)->take_focus());
    EXPECT_EQ(Fl::focus(), Widget(IDC_ENTRY_TEXT));
    // A disabled control keeps the core's focus; FLTK's leaves the inactive
    // widget, and the keys it then gives the window do nothing.
    EnableWindow(Control(IDC_ENTRY_TEXT), FALSE);
    EXPECT_EQ(dialog->focus, Control(IDC_ENTRY_TEXT));
    EXPECT_FALSE(Widget(IDC_ENTRY_TEXT)->active());
    EXPECT_NE(Fl::focus(), Widget(IDC_ENTRY_TEXT));
    Press(window, FL_Tab);
    EXPECT_EQ(dialog->focus, Control(IDC_ENTRY_TEXT));
}

TEST_F(FltkWindowTest, TypingGoesThroughTheCodePageAndTheLimit)
{
    Fl::focus(window);
    layer::UserFocus(Control(IDC_ENTRY_TEXT));
    Type("\xC3\xA9"); // é: in the code page
    Type("\xCE\xA9"); // Ω: not in it, so '?' as in an ANSI edit control
    EXPECT_EQ(Control(IDC_ENTRY_TEXT)->text, "\xE9?");
    EXPECT_EQ(std::string(Edit()->value()), "\xC3\xA9?");

    SendMessageA(Control(IDC_ENTRY_TEXT), EM_LIMITTEXT, 3, 0);
    Type("\xE2\x82\xAC"); // €, the third character
    Type("z");            // a fourth is refused, and the box shows the core's text
    EXPECT_EQ(Control(IDC_ENTRY_TEXT)->text, "\xE9?\x80");
    EXPECT_EQ(std::string(Edit()->value()), "\xC3\xA9?\xE2\x82\xAC");

    // Text the program sets is shown as it is, from the start.
    SetDlgItemTextA(dialog, IDC_ENTRY_TEXT, "@b &Load %s\t\xFF");
    EXPECT_EQ(std::string(Edit()->value()), "@b &Load %s\t\xC3\xBF");
    EXPECT_EQ(Edit()->position(), 0);
}

TEST_F(FltkWindowTest, TheListShowsTheCoreRowsAndScrollsOnlyTheView)
{
    HWND list = Control(IDC_ENTRY_LIST);
    auto *view = static_cast<fltkwin::ListView *>(Widget(IDC_ENTRY_LIST));
    auto *bar = static_cast<Fl_Scrollbar *>(view->child(0));
    EXPECT_FALSE(bar->visible()); // no rows, no bar
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int k = 0; k < 100; ++k)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(k).c_str()));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(bar->visible());
    EXPECT_EQ(bar->maximum(), 100 - list->pageRows);

    Fl::e_dy = 2; // two notches of the wheel, three rows each
    view->handle(FL_MOUSEWHEEL);
    EXPECT_EQ(list->topIndex, 6);
    EXPECT_EQ(bar->value(), 6);
    EXPECT_EQ(list->curSel, -1); // the wheel moves the view, not the selection

    SendMessageA(list, LB_SETCURSEL, 90, 0); // scrolled into view by the core
    EXPECT_EQ(bar->value(), list->topIndex);
    EXPECT_EQ(list->topIndex, 90 - list->pageRows + 1);
    Fl::flush();
}

TEST_F(FltkWindowTest, KeysTheFocusedControlDoesNotUseGoToTheCore)
{
    HWND list = Control(IDC_ENTRY_LIST);
    for (const char *row : {"one", "two", "three"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    Fl::focus(window);
    layer::UserFocus(Control(IDC_ENTRY_TEXT));
    Press(window, 'a'); // the edit box keeps the keys it uses
    Press(window, FL_Left);
    Press(window, 'b');
    EXPECT_EQ(Control(IDC_ENTRY_TEXT)->text, "ba");
    g_commands.clear();
    Press(window, FL_Enter); // ... and leaves Enter to the dialog
    Press(window, FL_KP_Enter);
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(IDOK, 0), MAKEWPARAM(IDOK, 0)}));
    EXPECT_EQ(Control(IDC_ENTRY_TEXT)->text, "ba");

    // The template's push buttons after the edit box, wherever it puts them.
    const int button = testtemplate::StopAfter(IDC_ENTRY_TEXT), next = testtemplate::GroupAfter(button);
    ASSERT_TRUE(testtemplate::IsPushButton(button));
    ASSERT_TRUE(testtemplate::IsPushButton(next));
    Press(window, FL_Tab);
    EXPECT_EQ(dialog->focus, Control(button));
    EXPECT_EQ(Fl::focus(), Widget(button));
    // The arrows go to the core, which walks the button's group; FLTK's own
    // arrow navigation stays off.
    Press(window, FL_Right);
    EXPECT_EQ(dialog->focus, Control(next));
    EXPECT_EQ(Fl::focus(), Widget(next));
    Press(window, FL_Up);
    EXPECT_EQ(dialog->focus, Control(button));
    EXPECT_EQ(Fl::focus(), Widget(button));
    g_commands.clear();
    Press(window, ' ');
    Press(window, FL_Enter);
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(button, BN_CLICKED), MAKEWPARAM(button, BN_CLICKED)}));

    layer::UserFocus(list);
    g_commands.clear();
    Press(window, FL_Down);
    Press(window, FL_End);
    EXPECT_EQ(list->curSel, 2);
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(IDC_ENTRY_LIST, LBN_SELCHANGE),
                                               MAKEWPARAM(IDC_ENTRY_LIST, LBN_SELCHANGE)}));
    Press(window, FL_Tab, FL_SHIFT); // Shift+Tab: back from the list to the last stop
    EXPECT_EQ(dialog->focus, Control(testtemplate::StopAfter(IDC_ENTRY_LIST, true)));
    g_commands.clear();
    Press(window, FL_Escape);
    EXPECT_EQ(g_commands, std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, 0)});
}

TEST_F(FltkWindowTest, TheCloseBoxAsksTheCoreAndLeavesTheWindowUp)
{
    window->do_callback(); // what the window manager's close request runs
    EXPECT_EQ(g_commands, std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, 0)});
    EXPECT_FALSE(dialog->ended); // this procedure does not end the dialog
    EXPECT_TRUE(window->shown());
}

// Alt+F4 that reaches the window (no window manager took it) is the close
// box, whichever widget has FLTK's focus; F4 alone is nothing.
TEST_F(FltkWindowTest, AltF4ThatReachesTheWindowIsTheCloseBox)
{
    Fl::focus(window);
    for (int id : {IDC_ENTRY_TEXT, IDC_ENTRY_LIST, IDC_LOAD}) {
        SCOPED_TRACE(id);
        layer::UserFocus(Control(id));
        ASSERT_EQ(Fl::focus(), Widget(id));
        g_commands.clear();
        Press(window, FL_F + 4);
        EXPECT_TRUE(g_commands.empty());
        Press(window, FL_F + 4, FL_ALT);
        EXPECT_EQ(g_commands, std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, 0)});
        EXPECT_TRUE(window->shown());
    }
}

// Ctrl+A in the edit box selects nothing and types nothing, so what is typed
// next goes at the caret; Ctrl+X, Ctrl+Z, Ctrl+C and Ctrl+V still cut, undo,
// copy and paste, through the core.
TEST_F(FltkWindowTest, CtrlKeysInTheEditBoxAreTheCoresAndCtrlASelectsNothing)
{
    HWND edit = Control(IDC_ENTRY_TEXT);
    Fl::focus(window);
    layer::UserFocus(edit);
    SetWindowTextA(edit, "Banana");
    Edit()->position(Edit()->size()); // the caret at the end, as a click after the text leaves it
    Press(window, 'a', FL_CTRL);
    EXPECT_EQ(Edit()->position(), Edit()->mark());
    Press(window, 'a', FL_CTRL | FL_SHIFT);
    EXPECT_EQ(Edit()->position(), Edit()->mark());
    Press(window, 'Q');
    EXPECT_EQ(edit->text, "BananaQ");

    Edit()->position(0, 3); // "Ban" selected
    Press(window, 'x', FL_CTRL);
    EXPECT_EQ(edit->text, "anaQ");
    Press(window, 'z', FL_CTRL);
    EXPECT_EQ(edit->text, "BananaQ");
    Edit()->position(0, 2);
    Press(window, 'c', FL_CTRL);
    Edit()->position(Edit()->size());
    Press(window, 'v', FL_CTRL); // this process owns the clipboard: the paste comes at once
    EXPECT_EQ(edit->text, "BananaQBa");
    // Other Ctrl keys FLTK binds (Ctrl+U clears, Ctrl+I types a tab) do nothing.
    Press(window, 'u', FL_CTRL);
    Press(window, 'i', FL_CTRL);
    EXPECT_EQ(edit->text, "BananaQBa");
    EXPECT_EQ(std::string(Edit()->value()), "BananaQBa");

    // As Windows' edit box: Ctrl+Backspace changes nothing (FLTK would delete
    // a word), Ctrl+Delete deletes to the end of the line (FLTK: a word), or
    // the selection.
    SetWindowTextA(edit, "one two three");
    Edit()->position(Edit()->size());
    Press(window, FL_BackSpace, FL_CTRL);
    EXPECT_EQ(edit->text, "one two three");
    Edit()->position(4);
    Press(window, FL_Delete, FL_CTRL);
    EXPECT_EQ(edit->text, "one ");
    SetWindowTextA(edit, "one two three");
    Edit()->position(0, 4); // "one " selected
    Press(window, FL_Delete, FL_CTRL);
    EXPECT_EQ(edit->text, "two three");
}

// Each step runs inside the box's own loop, once the box is up. The timer
// goes on while the box is up: a step that answers from a timer leaves the
// loop waiting for the next event, and this is one.
struct BoxScript {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    static void Run(void *data)
    {
        auto *script = static_cast<BoxScript *>(data);
        bool up = Fl::modal() && Fl::modal()->shown();
        if (up && script->next < script->steps.size())
            script->steps[script->next++]();
        if (script->next < script->steps.size() || up)
            Fl::repeat_timeout(0.01, Run, data);
    }
    int Ask(HWND owner, UINT type)
    {
        Fl::add_timeout(0.01, Run, this);
        return MessageBoxA(owner, "Question?\nSecond line", "Lexivane", type);
    }
};

// The box is a dialog of the core drawn by this backend: its keys come from
// FLTK's events and its close box from the window manager's request.
TEST_F(FltkWindowTest, MessageBoxKeysAndCloseBox)
{
    BoxScript enter{{[] { PressInModal(FL_Enter); }}};
    EXPECT_EQ(enter.Ask(dialog, MB_YESNO | MB_ICONQUESTION), IDYES); // Yes is the default

    BoxScript tabEnter{{[] { PressInModal(FL_Tab); }, [] { PressInModal(FL_KP_Enter); }}};
    EXPECT_EQ(tabEnter.Ask(dialog, MB_YESNO | MB_ICONQUESTION), IDNO);

    BoxScript backAndSpace{
        {[] { PressInModal(FL_Tab); }, [] { PressInModal(FL_Tab, FL_SHIFT); }, [] { PressInModal(' '); }}};
    EXPECT_EQ(backAndSpace.Ask(dialog, MB_YESNO | MB_ICONQUESTION), IDYES);

    BoxScript arrows{{[] { PressInModal(FL_Right); }, [] { PressInModal(FL_Enter); }}};
    EXPECT_EQ(arrows.Ask(dialog, MB_YESNO | MB_ICONQUESTION), IDNO);

    // Esc and the close box have no answer on a Yes/No box; it stays up.
    bool stillUp = false;
    BoxScript escClose{{[] { PressInModal(FL_Escape); }, [] { Fl::modal()->do_callback(); },
                        [&] { stillUp = Fl::modal() && Fl::modal()->shown(); }, [] { PressInModal(FL_Enter); }}};
    EXPECT_EQ(escClose.Ask(dialog, MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_TRUE(stillUp);

    BoxScript escOk{{[] { PressInModal(FL_Escape); }}};
    EXPECT_EQ(escOk.Ask(dialog, MB_OK | MB_ICONINFORMATION), IDOK);

    BoxScript closeOk{{[] { Fl::modal()->do_callback(); }}};
    EXPECT_EQ(closeOk.Ask(dialog, MB_OK | MB_ICONERROR), IDOK);

    // Alt+F4 as the close box: nothing on a Yes/No box, OK on an OK box.
    stillUp = false;
    BoxScript altF4YesNo{{[] { PressInModal(FL_F + 4, FL_ALT); },
                          [&] { stillUp = Fl::modal() && Fl::modal()->shown(); }, [] { PressInModal(FL_Tab); },
                          [] { PressInModal(FL_Enter); }}};
    EXPECT_EQ(altF4YesNo.Ask(dialog, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_TRUE(stillUp);
    BoxScript altF4Ok{{[] { PressInModal(FL_F + 4, FL_ALT); }}};
    EXPECT_EQ(altF4Ok.Ask(dialog, MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(Fl::modal(), nullptr);
    Fl::remove_timeout(BoxScript::Run);
}

// The box is laid out from the measured text: the text's static holds every
// line, and the box is modal over the middle of its owner.
TEST_F(FltkWindowTest, MessageBoxFitsItsTextOverItsOwner)
{
    const char *text = "A first line that is rather long, to be measured\nand a second";
    bool checked = false;
    BoxScript look{{[&] {
                        auto *box = static_cast<Fl_Window *>(Fl::modal());
                        HWND boxDialog = GetFocus()->parent;
                        HWND label = GetDlgItem(boxDialog, layer::kMessageBoxTextId);
                        auto *widget = static_cast<Fl_Widget *>(label->backendData);
                        fl_font(fltkwin::kDialogFont, fltkwin::DialogFontSize());
                        EXPECT_GE(widget->w(),
                                  static_cast<int>(fl_width("A first line that is rather long, to be measured")));
                        EXPECT_GE(widget->h(), 2 * fl_height());
                        EXPECT_LE(widget->x() + widget->w(), box->w());
                        EXPECT_NEAR(box->x() + box->w() / 2, window->x() + window->w() / 2, 1);
                        EXPECT_EQ(std::string(box->label()), "Lexivane");
                        checked = true;
                    },
                    [] { PressInModal(FL_Enter); }}};
    Fl::add_timeout(0.01, BoxScript::Run, &look);
    EXPECT_EQ(MessageBoxA(dialog, text, "Lexivane", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_TRUE(checked);
    Fl::remove_timeout(BoxScript::Run);
}

// The edit box's keys and menu in FLTK's terms, without a display: F4 is a
// dialog key (the core wants it only with Alt); every printable key with Ctrl
// but not Alt goes to the core; the menu draws the core's separators as
// dividers under Undo and Delete.
TEST(EditBoxKeys, F4CtrlKeysAndTheMenusDividers)
{
    auto f4 = fltkwin::DialogKeyOf(FL_F + 4, false);
    ASSERT_TRUE(f4.has_value());
    EXPECT_EQ(f4->key, layer::Key::F4);
    EXPECT_FALSE(fltkwin::DialogKeyOf(FL_F + 5, false).has_value());

    const struct {
        int key, state;
        char handed; // 0: left to FLTK
    } keys[] = {
        {'a', FL_CTRL, 'a'},
        {'a', FL_CTRL | FL_SHIFT, 'a'},
        {'v', FL_CTRL, 'v'},
        {'1', FL_CTRL, '1'},
        {'~', FL_CTRL, '~'},
        {'a', 0, 0},
        {'a', FL_SHIFT, 0},
        {'a', FL_CTRL | FL_ALT, 0},
        {'a', FL_CTRL | FL_META, 0},
        {' ', FL_CTRL, 0},
        {FL_Left, FL_CTRL, 0},
        {FL_Insert, FL_CTRL, 0},
        {FL_BackSpace, FL_CTRL, '\b'},
        {FL_Delete, FL_CTRL, '\x7f'},
        {FL_Delete, FL_CTRL | FL_SHIFT, '\b'},
        {FL_Delete, 0, 0},
        {0xe9, FL_CTRL, 0},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(std::to_string(k.key) + " with state " + std::to_string(k.state));
        std::optional<char> handed = fltkwin::EditCtrlKeyOf(k.key, k.state);
        EXPECT_EQ(handed.value_or(0), k.handed);
    }

    using A = layer::EditAction;
    std::vector<Fl_Menu_Item> menu = fltkwin::MenuItemsOf({{"&Undo", A::Undo, true},
                                                           {},
                                                           {"Cu&t", A::Cut, false},
                                                           {"&Copy", A::Copy, false},
                                                           {"&Paste", A::Paste, true},
                                                           {"&Delete", A::Clear, false},
                                                           {},
                                                           {"Select &All", A::SelectAll, true}});
    ASSERT_EQ(menu.size(), 7u); // six items and the end
    const struct {
        const char *text;
        A action;
        bool active, divider;
    } shown[] = {
        {"&Undo", A::Undo, true, true},     {"Cu&t", A::Cut, false, false},
        {"&Copy", A::Copy, false, false},   {"&Paste", A::Paste, true, false},
        {"&Delete", A::Clear, false, true}, {"Select &All", A::SelectAll, true, false},
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(shown[i].text);
        EXPECT_STREQ(menu[i].label(), shown[i].text);
        EXPECT_EQ(static_cast<A>(reinterpret_cast<intptr_t>(menu[i].user_data())), shown[i].action);
        EXPECT_EQ(menu[i].active() != 0, shown[i].active);
        EXPECT_EQ((menu[i].flags & FL_MENU_DIVIDER) != 0, shown[i].divider);
    }
    EXPECT_EQ(menu[6].label(), nullptr);
    EXPECT_EQ(menu.front().size(), 7); // FLTK finds the end where it looks for it
}
