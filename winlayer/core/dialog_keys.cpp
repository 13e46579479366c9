// The keyboard in a dialog: the keys the dialog manager takes whatever has
// the focus (Tab, Enter, Esc, Space), the keys it passes to the focused
// control, and typed characters (a list's type-ahead, buttons' mnemonics).
#include "backend_api.h"
#include "codepage.h"
#include "dialog_parts.h"

#include "win_functions.h"

namespace {

using namespace layer::core;
using layer::Key;

// Tab, Enter, Esc and Space, which the dialog takes whatever control has the
// focus; false for any other key.
bool DialogKey(HWND__ *d, HWND__ *focus, Key key, bool shift)
{
    switch (key) {
    case Key::Tab:
        if (HWND next = layer::NextTabStop(d, d->focus, shift))
            MoveFocus(d, next);
        return true;
    case Key::Enter: {
        // Enter acts when it goes down, and again with each repeat. A focused
        // push button takes it only while it is the default one; otherwise
        // Enter means the template's default button, else IDOK.
        if (focus && focus == d->defButton) {
            SendCommand(d, focus->id, BN_CLICKED, focus);
            return true;
        }
        int id = d->defId ? d->defId : IDOK;
        SendCommand(d, id, BN_CLICKED, GetDlgItem(d, id));
        return true;
    }
    case Key::Escape:
        Unpush(focus); // a press under way is cancelled
        SendCommand(d, IDCANCEL, BN_CLICKED, GetDlgItem(d, IDCANCEL));
        return true;
    case Key::Space:
        // A push button goes down with Space and is pressed when Space comes
        // up (UserKeyUp), so holding Space presses it once. A list takes it
        // as a typed space.
        if (focus && IsPushButton(focus) && !focus->pushed) {
            focus->pushed = true;
            Notify(focus, layer::Change::Pushed);
        } else if (focus && focus->kind == ControlKind::ListBox) {
            ListChar(focus, ' ');
        }
        return true;
    default:
        return false;
    }
}

// The dialog that takes input and its focused control, or false when keys do
// nothing: a dialog that ended, or the focus left on a disabled control (then
// not even Tab or Esc acts).
bool KeyTarget(HWND dialog, HWND__ **d, HWND__ **focus)
{
    *d = layer::LiveWindow(dialog);
    if (!*d || !TakesInput(*d))
        return false;
    *focus = (*d)->focus;
    return !*focus || (*focus)->enabled;
}

// The first enabled, visible push button after the focus (wrapping) whose
// mnemonic is the character; null for none. Only buttons' captions are read
// for mnemonics: a static may show the program's data.
HWND__ *MnemonicButton(HWND__ *d, char ansi)
{
    unsigned char wanted = layer::LowerAnsi(static_cast<unsigned char>(ansi));
    const auto &cs = d->controls;
    size_t n = cs.size(), at = 0;
    while (at < n && cs[at] != d->focus)
        ++at;
    for (size_t step = 1; step <= n; ++step) {
        HWND__ *c = cs[(at + step) % n];
        if (!IsPushButton(c) || !c->enabled || !(c->style & WS_VISIBLE))
            continue;
        layer::Caption caption = layer::CaptionOf(c->text);
        if (caption.underline >= 0 &&
            layer::LowerAnsi(static_cast<unsigned char>(caption.text[caption.underline])) == wanted)
            return c;
    }
    return nullptr;
}

} // namespace

namespace layer {

Caption CaptionOf(const std::string &text)
{
    Caption caption;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && caption.underline < 0)
                caption.underline = static_cast<int>(caption.text.size());
        } else if (text[i] == '&') {
            continue; // a mark with nothing after it
        }
        caption.text += text[i];
    }
    return caption;
}

void UserKey(HWND dialog, Key key, bool shift, bool alt)
{
    // A key with Alt held is the system's, not the dialog's: Alt+F4 closes
    // the window as its close box does (on a Yes/No message box, nothing, as
    // Esc), wherever the focus is; the others do nothing here.
    if (alt) {
        if (key == Key::F4)
            UserClose(dialog);
        return;
    }
    HWND__ *d, *focus;
    if (!KeyTarget(dialog, &d, &focus) || DialogKey(d, focus, key, shift) || !focus)
        return;
    // A list takes its navigation keys and an edit box its arrows. On any
    // other control the arrows move the focus within its group, as the
    // Windows dialog manager does for controls that do not want them.
    if (focus->kind == ControlKind::ListBox) {
        ListKey(focus, key);
    } else if (focus->kind != ControlKind::Edit) {
        bool back = key == Key::Up || key == Key::Left;
        if (key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right)
            if (HWND next = NextGroupItem(d, focus, back); next != focus)
                MoveFocus(d, next);
    }
}

// A button held down comes back up in any case; it is pressed only if it
// can still take input.
void UserKeyUp(HWND dialog, Key key)
{
    HWND__ *d = LiveWindow(dialog);
    if (!d || key != Key::Space || !d->focus || !d->focus->pushed)
        return;
    // A button pushed before a box came up springs back without a press.
    if (!TakesInput(d)) {
        Unpush(d->focus);
        return;
    }
    HWND__ *button = d->focus;
    Unpush(button);
    UserClick(button);
}

// As the Windows dialog manager: a control that wants characters (a list)
// takes them, unless Alt is held; otherwise a character is a mnemonic, and
// the button it names is pressed.
void UserChar(HWND dialog, char ansi, bool alt)
{
    HWND__ *d, *focus;
    if (!KeyTarget(dialog, &d, &focus) || static_cast<unsigned char>(ansi) < 0x20)
        return;
    if (!alt && focus && focus->kind == ControlKind::ListBox) {
        ListChar(focus, ansi);
        return;
    }
    if (!alt && focus && focus->kind == ControlKind::Edit)
        return; // an edit box takes its own characters
    if (HWND__ *button = MnemonicButton(d, ansi))
        UserClick(button);
}

} // namespace layer
