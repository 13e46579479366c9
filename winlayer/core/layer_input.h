// What a backend hands the core: the user's input, already turned into the
// core's terms. A backend maps each real key to a Key and each click, typed
// change, picked row and scroll to one call here; the core decides what it
// does. Each does nothing on a disabled control, and keys do nothing while a
// disabled control holds the focus.
#pragma once

#include <string>

#include "window_records.h"

namespace layer {

enum class Key { Tab, Enter, Escape, Space, Up, Down, Left, Right, PageUp, PageDown, Home, End };

void UserClick(HWND control);                   // a push button pressed
void UserFocus(HWND control);                   // a control clicked
void UserKey(HWND dialog, Key key, bool shift); // a key pressed in the dialog
void UserSelectRow(HWND list, int row);         // a row clicked in a list
// The box's text after an edit, cut at its first zero. False when the core
// refused it and left the box's text as it was: not a live, enabled edit box
// of an open dialog, or typing that would take the text past the box's limit.
bool UserEditText(HWND edit, const std::string &text);
void UserClose(HWND dialog);              // the close box or Alt+F4
void UserScroll(HWND list, int topIndex); // a list scrolled by its bar or the wheel

} // namespace layer
