/*
 * Turns an FLTK key code into a dialog key by a linear scan of a fixed table, with Shift carried
 * through from the caller's state.
 */
#include "dialog_keys.h"

#include <FL/Enumerations.H>

namespace fltkwin {

namespace {
constexpr int kShiftTab = 0xfe20; // X's ISO_Left_Tab: Shift+Tab on many layouts
} // namespace

std::optional<DialogKeyPress> DialogKeyOf(int fltkKey, bool shiftHeld)
{
    static const struct {
        int fltk;
        layer::Key key;
    } keys[] = {
        {FL_Tab, layer::Key::Tab},
        {FL_Enter, layer::Key::Enter},
        {FL_KP_Enter, layer::Key::Enter},
        {FL_Escape, layer::Key::Escape},
        {' ', layer::Key::Space},
        {FL_Up, layer::Key::Up},
        {FL_Down, layer::Key::Down},
        {FL_Left, layer::Key::Left},
        {FL_Right, layer::Key::Right},
        {FL_Page_Up, layer::Key::PageUp},
        {FL_Page_Down, layer::Key::PageDown},
        {FL_Home, layer::Key::Home},
        {FL_End, layer::Key::End},
        {kShiftTab, layer::Key::Tab},
    };
    // The first match wins, and the codes are distinct, so both Enter keys give Enter, and
    // ISO_Left_Tab reports Shift even when shiftHeld is false.
    for (const auto &k : keys) {
        if (k.fltk == fltkKey)
            return DialogKeyPress{k.key, shiftHeld || fltkKey == kShiftTab};
    }
    return std::nullopt;
}

} // namespace fltkwin
