// FLTK key codes as the layer's dialog keys, the edit box's Ctrl keys, and its
// context menu as FLTK menu items.
#include "key_table.h"

#include <FL/Enumerations.H>

#include <cstdint>

namespace fltkwin {

namespace {
constexpr int kShiftTab = 0xfe20; // X's ISO_Left_Tab: Shift+Tab on many layouts
} // namespace

// The table is searched in order and the first match wins. Both Enter keys give Enter.
// DialogKeyOf(kShiftTab, false) gives {Tab, true}, while DialogKeyOf('a', true) gives nothing.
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
        {FL_F + 4, layer::Key::F4},
        {kShiftTab, layer::Key::Tab},
    };
    for (const auto &k : keys) {
        if (k.fltk == fltkKey)
            return DialogKeyPress{k.key, shiftHeld || fltkKey == kShiftTab};
    }
    return std::nullopt;
}

// With state FL_CTRL, 'c' gives 'c', but FL_CTRL|FL_ALT gives nothing. Backspace and Delete are
// tested before the range check because their FLTK codes lie above 0x7F and would otherwise be
// refused.
std::optional<char> EditCtrlKeyOf(int fltkKey, int state)
{
    if (!(state & FL_CTRL) || (state & (FL_ALT | FL_META)))
        return std::nullopt;
    // Ctrl+Shift+Delete does nothing on Windows, as Ctrl+Backspace does.
    if (fltkKey == FL_BackSpace || (fltkKey == FL_Delete && (state & FL_SHIFT)))
        return '\b';
    if (fltkKey == FL_Delete)
        return '\x7f';
    // This excludes Space, control codes and every FLTK special key such as FL_Left.
    if (fltkKey <= ' ' || fltkKey >= 0x7F)
        return std::nullopt;
    return static_cast<char>(fltkKey);
}

// A separator only marks the item before it with FL_MENU_DIVIDER. A leading separator is therefore
// dropped, and repeated ones act as one. For example, [Cut, separator, Paste] becomes [Cut with
// divider, Paste, empty]. The zeroed last item ends the array as FLTK requires.
std::vector<Fl_Menu_Item> MenuItemsOf(const std::vector<layer::EditMenuItem> &items)
{
    std::vector<Fl_Menu_Item> menu;
    for (const layer::EditMenuItem &item : items) {
        if (item.Separator()) {
            if (!menu.empty())
                menu.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        Fl_Menu_Item m{};
        m.text = item.text;
        m.user_data_ = reinterpret_cast<void *>(static_cast<intptr_t>(item.action));
        m.flags = item.enabled ? 0 : FL_MENU_INACTIVE;
        menu.push_back(m);
    }
    menu.push_back(Fl_Menu_Item{});
    return menu;
}

} // namespace fltkwin
