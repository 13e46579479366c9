// The keys a dialog takes from FLTK: which FLTK key codes name a layer::Key.
// Plain data, no display needed.
#pragma once

#include <optional>

#include "layer_input.h"

namespace fltkwin {

struct DialogKeyPress {
    layer::Key key;
    bool shift;
};

// The dialog key that FLTK's key code `fltkKey` names, with Shift as held
// (X's ISO_Left_Tab is Shift+Tab whatever the state says); nothing for a key
// the dialog leaves alone, such as letters or function keys.
std::optional<DialogKeyPress> DialogKeyOf(int fltkKey, bool shiftHeld);

} // namespace fltkwin
