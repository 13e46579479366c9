// The one-line edit box: the user's typing, what a paste puts in, and which
// items of its context menu can act. The caret and the selection live in the
// backend's widget, which hands them in.
#include "backend_api.h"
#include "dialog_parts.h"

#include <algorithm>
#include <cctype>

#include "win_functions.h"

namespace {

constexpr int kEnChange = 0x0300;

// A selection as the backend gave it, within the text and in order.
void Order(const HWND__ *edit, int *start, int *end)
{
    int n = static_cast<int>(edit->text.size());
    int a = std::clamp(*start, 0, n), b = std::clamp(*end, 0, n);
    *start = std::min(a, b);
    *end = std::max(a, b);
}

HWND__ *InputEdit(HWND edit)
{
    HWND__ *e = layer::core::InputControl(edit);
    return e && e->kind == ControlKind::Edit ? e : nullptr;
}

} // namespace

namespace layer {

using namespace layer::core;

bool UserEditText(HWND edit, const std::string &text)
{
    HWND__ *e = InputEdit(edit);
    if (!e)
        return false;
    std::string value = text.substr(0, text.find('\0'));
    // Typing may not take the text past the limit; text set by the program may.
    if (value.size() > static_cast<size_t>(e->limit) && value.size() > e->text.size())
        return false;
    e->text = std::move(value);
    SendCommand(e->parent, e->id, kEnChange, e);
    return true;
}

// As a single-line Windows edit control: the clipboard's text goes in up to
// its first line break, and what would take the box past its limit is cut
// off (a box the program filled past its limit takes nothing more; the
// selection still goes).
std::string PastedText(HWND edit, int start, int end, const std::string &ansi)
{
    HWND__ *e = InputEdit(edit);
    if (!e)
        return {};
    Order(e, &start, &end);
    std::string line = ansi.substr(0, ansi.find_first_of(std::string("\r\n\0", 3)));
    long long kept = static_cast<long long>(e->text.size()) - (end - start);
    long long room = std::max(0LL, e->limit - kept);
    if (static_cast<long long>(line.size()) > room)
        line.resize(static_cast<size_t>(room));
    return line;
}

// As the Windows edit control's menu: Cut, Copy and Delete need a selection,
// Paste a text on the clipboard, Select All a text not already all selected.
EditMenu EditMenuFor(HWND edit, int start, int end, bool canUndo, bool clipboardHasText)
{
    EditMenu menu;
    HWND__ *e = InputEdit(edit);
    if (!e)
        return menu;
    Order(e, &start, &end);
    bool selection = start != end;
    int n = static_cast<int>(e->text.size());
    menu.undo = canUndo;
    menu.cut = menu.copy = menu.clear = selection;
    menu.paste = clipboardHasText;
    menu.selectAll = n > 0 && !(start == 0 && end == n);
    return menu;
}

// As the Windows edit control's menu: a separator after Undo and one before
// Select All.
std::vector<EditMenuItem> EditMenuItems(HWND edit, int start, int end, bool canUndo, bool clipboardHasText)
{
    EditMenu can = EditMenuFor(edit, start, end, canUndo, clipboardHasText);
    return {
        {"&Undo", EditAction::Undo, can.undo},
        {},
        {"Cu&t", EditAction::Cut, can.cut},
        {"&Copy", EditAction::Copy, can.copy},
        {"&Paste", EditAction::Paste, can.paste},
        {"&Delete", EditAction::Clear, can.clear},
        {},
        {"Select &All", EditAction::SelectAll, can.selectAll},
    };
}

// As a dialog's Windows edit control without the version 6 common controls
// (which this program does not ask for): Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+Z
// copy, cut, paste and undo; every other Ctrl key types and selects nothing,
// Ctrl+A included (only the version 6 control selects all with it).
EditAction EditCtrlKey(HWND edit, char key)
{
    if (!InputEdit(edit))
        return EditAction::Nothing;
    switch (std::tolower(static_cast<unsigned char>(key))) {
    case 'c':
        return EditAction::Copy;
    case 'x':
        return EditAction::Cut;
    case 'v':
        return EditAction::Paste;
    case 'z':
        return EditAction::Undo;
    // As Windows' edit control: Ctrl+Delete deletes the selection, or to the
    // end of the line; Ctrl+Backspace changes nothing.
    case '\x7f':
        return EditAction::DeleteToEnd;
    default:
        return EditAction::Nothing;
    }
}

} // namespace layer
