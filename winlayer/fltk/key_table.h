// The keys a dialog takes from FLTK: which FLTK key codes name a layer::Key,
// which Ctrl keys the edit box asks the core about, and its context menu in
// FLTK's terms. Plain data, no display needed.
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <optional>
#include <vector>

#include "layer_input.h"

namespace fltkwin {

struct DialogKeyPress {
    layer::Key key;
    bool shift;
};

// The dialog key that FLTK's key code `fltkKey` names, with Shift as held
// (X's ISO_Left_Tab is Shift+Tab whatever the state says); nothing for a key
// the dialog leaves alone, such as letters or function keys other than F4.
std::optional<DialogKeyPress> DialogKeyOf(int fltkKey, bool shiftHeld);

// The character of a key pressed with Ctrl and without Alt or Meta (FLTK's
// event state `state`) that the edit box hands the core (layer::EditCtrlKey)
// instead of FLTK's own bindings: any printable key but Space, and Backspace
// ('\b') and Delete ('\x7f', or '\b' with Shift too). Nothing for other
// keys, which the edit box handles as FLTK does (Ctrl+arrows, Ctrl+Insert and
// the like).
std::optional<char> EditCtrlKeyOf(int fltkKey, int state);

// The edit box's context menu as FLTK shows it: the core's items in order,
// each with its action (a layer::EditAction) as user data, inactive where it
// cannot act, a separator drawn as the divider under the item above it, and
// FLTK's empty item at the end. The labels' look is left to the caller.
std::vector<Fl_Menu_Item> MenuItemsOf(const std::vector<layer::EditMenuItem> &items);

} // namespace fltkwin
