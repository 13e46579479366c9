// Focus, the tab order, and the user's clicks on controls and the window
// frame.
#include "backend_api.h"
#include "dialog_parts.h"

#include <algorithm>

#include "win_functions.h"

namespace layer::core {

bool IsPushButton(const HWND__ *w)
{
    DWORD type = w->style & 0xF;
    return w->kind == ControlKind::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

void Unpush(HWND__ *button)
{
    if (button && button->pushed) {
        button->pushed = false;
        Notify(button, Change::Pushed);
    }
}

// Only moves the focus. The one move made this way is the first focus that a
// TRUE answer to WM_INITDIALOG asks for, which leaves the default push button
// as it was (as Wine does; Windows documents nothing about it).
void SetFocusTo(HWND__ *dialog, HWND__ *control)
{
    if (dialog->focus == control)
        return;
    // A button held down with Space comes back up, unpressed, when the focus leaves it.
    Unpush(dialog->focus);
    dialog->focus = control;
    Notify(dialog, Change::Focus);
}

// A focus move by the user or by WM_NEXTDLGCTL: as on Windows, a push button
// that gets the focus becomes the default push button, and when the focus goes
// to any other control the template's default push button (if any) is the
// default again.
void MoveFocus(HWND__ *dialog, HWND__ *control)
{
    HWND__ *def = nullptr;
    if (control && IsPushButton(control))
        def = control;
    else if (HWND__ *original = dialog->defId ? GetDlgItem(dialog, dialog->defId) : nullptr;
             original && IsPushButton(original))
        def = original;
    bool defaultChanged = def != dialog->defButton;
    dialog->defButton = def;
    if (dialog->focus != control)
        SetFocusTo(dialog, control);
    else if (defaultChanged)
        Notify(dialog, Change::Focus);
}

// Input goes only to enabled controls of a dialog that is still running.
HWND__ *InputControl(HWND window)
{
    HWND__ *w = LiveWindow(window);
    if (!w || w->kind == ControlKind::Dialog || !w->enabled || !TakesInput(w->parent))
        return nullptr;
    return w;
}

void SendCommand(HWND__ *dialog, int id, int code, HWND__ *from)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(from));
}

// WM_NEXTDLGCTL: with a nonzero low word of lParam, wParam is the control to
// focus; otherwise wParam chooses the previous (nonzero) or the next tab stop.
void NextDialogControl(HWND__ *dialog, WPARAM wParam, LPARAM lParam)
{
    HWND__ *target = nullptr;
    if (LOWORD(lParam)) {
        target = LiveWindow(reinterpret_cast<HWND>(wParam));
        if (!target || target->parent != dialog)
            return;
    } else {
        target = NextTabStop(dialog, dialog->focus, wParam != 0);
    }
    if (target)
        MoveFocus(dialog, target);
}

} // namespace layer::core

namespace layer {

using namespace layer::core;

HWND NextTabStop(HWND dialog, HWND from, bool backwards)
{
    HWND__ *d = LiveWindow(dialog);
    if (!d)
        return nullptr;
    const auto &cs = d->controls;
    int n = static_cast<int>(cs.size());
    int start = static_cast<int>(std::find(cs.begin(), cs.end(), from) - cs.begin());
    if (start == n) // no current stop: begin before the first (or after the last)
        start = backwards ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        int i = ((start + (backwards ? -step : step)) % n + n) % n;
        HWND__ *c = cs[i];
        if (c->enabled && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE))
            return c;
    }
    return nullptr;
}

HWND NextGroupItem(HWND dialog, HWND from, bool backwards)
{
    HWND__ *d = LiveWindow(dialog);
    if (!d || !from)
        return from;
    const auto &cs = d->controls;
    int n = static_cast<int>(cs.size());
    int at = static_cast<int>(std::find(cs.begin(), cs.end(), from) - cs.begin());
    if (at == n)
        return from;
    int first = at, end = at + 1;
    while (first > 0 && !(cs[first]->style & WS_GROUP))
        --first;
    while (end < n && !(cs[end]->style & WS_GROUP))
        ++end;
    int size = end - first;
    for (int step = 1; step < size; ++step) {
        int i = first + ((at - first + (backwards ? -step : step)) % size + size) % size;
        if (cs[i]->enabled && (cs[i]->style & WS_VISIBLE))
            return cs[i];
    }
    return from;
}

void UserClick(HWND control)
{
    HWND__ *c = InputControl(control);
    if (!c || c->kind != ControlKind::Button)
        return;
    MoveFocus(c->parent, c);
    SendCommand(c->parent, c->id, BN_CLICKED, c);
}

void UserFocus(HWND control)
{
    HWND__ *c = InputControl(control);
    if (c && c->kind != ControlKind::Static)
        MoveFocus(c->parent, c);
}

// The close box and Alt+F4 belong to the window frame, not to a control, so
// they work wherever the focus is.
void UserClose(HWND dialog)
{
    HWND__ *d = LiveWindow(dialog);
    if (d && TakesInput(d))
        SendCommand(d, IDCANCEL, BN_CLICKED, GetDlgItem(d, IDCANCEL));
}

} // namespace layer

HWND GetFocus()
{
    // The focus of the newest dialog, the one that takes input.
    HWND__ *dialog = layer::core::NewestDialog();
    return dialog ? dialog->focus : nullptr;
}
