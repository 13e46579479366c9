// The interface's window functions over the layer's windows: control lookup,
// enabled state, messages and window texts.
#include "backend_api.h"
#include "dialog_parts.h"
#include "layer_assert.h"

#include <algorithm>
#include <cstring>

#include "win_functions.h"

using namespace layer::core;

namespace {

// Copies at most size - 1 bytes and then a terminating zero, and returns the count copied without
// the zero. For example, "Hello" with size 4 stores "Hel" and returns 3. A null buffer or a zero
// size writes nothing and returns 0.
LRESULT CopyText(const std::string &text, WPARAM size, LPARAM buffer)
{
    char *out = reinterpret_cast<char *>(buffer);
    if (!out || size == 0)
        return 0;
    // The earlier return for size 0 keeps size - 1 from wrapping around.
    size_t n = std::min<size_t>(text.size(), size - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

} // namespace

// Searches the dialog's controls in template order, so when two controls share an id the first one
// wins. Gives null for a dead dialog or an unknown id.
HWND GetDlgItem(HWND dialog, int id)
{
    HWND__ *d = layer::LiveWindow(dialog);
    if (!d)
        return nullptr;
    for (HWND__ *c : d->controls)
        if (c->id == id)
            return c;
    return nullptr;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    HWND__ *w = layer::LiveWindow(window);
    if (!w)
        return FALSE;
    // Returns the previous state, nonzero when the window was disabled. Notify runs only on a real
    // change, so a repeated call sends nothing.
    BOOL wasDisabled = !w->enabled;
    bool on = enable != FALSE;
    if (w->enabled != on) {
        // A disabled control keeps the focus if it has it (see UserKey).
        w->enabled = on;
        Notify(w, layer::Change::Enabled);
    }
    return wasDisabled;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__ *w = layer::LiveWindow(window);
    if (!w)
        return 0;
    // The three text messages are answered here for every kind of window, so a dialog procedure
    // never sees them.
    switch (message) {
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char *>(lParam) : "";
        Notify(w, layer::Change::Text);
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXT:
        return CopyText(w->text, wParam, lParam);
    }
    if (w->kind == ControlKind::Dialog) {
        LRESULT answer = w->proc ? w->proc(w, message, wParam, lParam) : 0;
        // The default next-control step runs only when the procedure returned zero. The dialog is
        // checked again because the procedure may have destroyed it.
        if (message == WM_NEXTDLGCTL && !answer && layer::LiveWindow(w))
            NextDialogControl(w, wParam, lParam);
        return answer;
    }
    // Edit boxes' messages (EM_*, 00B0-00DA) and list boxes' (LB_*, 0180-01B3):
    // another kind of control passes them to its default procedure, which
    // does nothing with them.
    LAYER_ASSERT(w->kind == ControlKind::Edit || message < 0x00B0 || message > 0x00DA,
                 "edit box message 0x%04X sent to control %d, which is not an edit box", message, w->id);
    LAYER_ASSERT(w->kind == ControlKind::ListBox || message < 0x0180 || message > 0x01B3,
                 "list box message 0x%04X sent to control %d, which is not a list box", message, w->id);
    if (message == WM_SETREDRAW) {
        bool on = wParam != 0;
        // ListRedrawOn runs while w->redraw still holds its old value.
        if (w->kind == ControlKind::ListBox && on)
            ListRedrawOn(w);
        w->redraw = on;
        return 0;
    }
    if (message == EM_LIMITTEXT && w->kind == ControlKind::Edit) {
        // A wParam of 0 means the largest limit, 0x7FFFFFFE, and anything larger is clamped to it.
        // For example, wParam 10 sets the limit to 10.
        w->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        return 0;
    }
    // Any other message goes to the list box handler; other kinds of control answer 0.
    if (w->kind == ControlKind::ListBox)
        return ListMessage(w, message, wParam, lParam);
    return 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

int GetWindowTextLengthA(HWND window)
{
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize)
{
    // A bufferSize of 0 or less leaves the buffer untouched, while a dead window empties it.
    if (bufferSize <= 0)
        return 0;
    if (!layer::LiveWindow(window)) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(bufferSize), reinterpret_cast<LPARAM>(buffer)));
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize)
{
    return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), buffer, bufferSize));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

// Goes through WM_SETTEXT, so a null text sets an empty text. It answers TRUE, or 0 for a dead
// window.
BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    return static_cast<BOOL>(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}
