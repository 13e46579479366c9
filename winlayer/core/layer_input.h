// What a backend hands the core: the user's input, already turned into the
// core's terms. A backend maps each real key to a Key and each click, typed
// change, picked row and scroll to one call here; the core decides what it
// does. Each does nothing on a disabled control, and keys do nothing while a
// disabled control holds the focus (Alt+F4 aside, which is the frame's).
#pragma once

#include <string>
#include <vector>

#include "window_records.h"

namespace layer {

enum class Key { Tab, Enter, Escape, Space, Up, Down, Left, Right, PageUp, PageDown, Home, End, F4 };

void UserClick(HWND control); // a push button pressed
void UserFocus(HWND control); // a control clicked
// A key pressed (or repeated) in the dialog, with Shift and Alt as held.
void UserKey(HWND dialog, Key key, bool shift, bool alt = false);
void UserKeyUp(HWND dialog, Key key); // a key released
// A character typed in the dialog that the focused control did not take (an
// edit box takes its own), or any character typed with Alt held: a list's
// type-ahead, or a button's mnemonic.
void UserChar(HWND dialog, char ansi, bool alt);
void UserSelectRow(HWND list, int row); // a row clicked in a list
// The box's text after an edit, cut at its first zero. False when the core
// refused it and left the box's text as it was: not a live, enabled edit box
// of an open dialog, or typing that would take the text past the box's limit.
bool UserEditText(HWND edit, const std::string &text);
// What a paste of the clipboard's text puts in the edit box in place of its
// selection, the bytes [start, end) of its text: the text up to its first
// line break, cut to the room the box's limit leaves. The backend then puts
// it in and hands the core the new text (UserEditText).
std::string PastedText(HWND edit, int start, int end, const std::string &ansi);

// Which items of an edit box's context menu can act, for a selection
// [start, end) of its text.
struct EditMenu {
    bool undo = false, cut = false, copy = false, paste = false, clear = false, selectAll = false;
};
EditMenu EditMenuFor(HWND edit, int start, int end, bool canUndo, bool clipboardHasText);

// What the edit box does for an item of its menu or a key; the backend's
// widget carries it out on its caret and selection.
// DeleteToEnd: the selection, or, with none, the text from the caret to the
// end of the line.
enum class EditAction { Nothing, Undo, Cut, Copy, Paste, Clear, SelectAll, DeleteToEnd };

// The context menu as it is shown, top to bottom: each item's text (its
// mnemonic marked with '&'), what it does and whether it can act. A
// separator has no text and does nothing.
struct EditMenuItem {
    const char *text = nullptr;
    EditAction action = EditAction::Nothing;
    bool enabled = false;
    bool Separator() const { return text == nullptr; }
};
std::vector<EditMenuItem> EditMenuItems(HWND edit, int start, int end, bool canUndo, bool clipboardHasText);

// What a key pressed with Ctrl held (not Alt) does in the focused edit box:
// `key` is the character the key bears unshifted, such as 'a' or '1', or
// '\b' for Backspace and '\x7f' for Delete.
EditAction EditCtrlKey(HWND edit, char key);

void UserClose(HWND dialog);              // the close box or Alt+F4
void UserScroll(HWND list, int topIndex); // a list scrolled by its bar or the wheel

} // namespace layer
