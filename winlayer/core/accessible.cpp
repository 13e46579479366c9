// The accessible view of the window records: roles, names and states as
// Windows' accessibility gives them for a dialog's standard controls.
#include "accessible.h"

#include "dialog_parts.h"

namespace layer {

namespace {

bool Visible(const HWND__ *w)
{
    return (w->style & WS_VISIBLE) != 0;
}

bool IconStatic(const HWND__ *w)
{
    return w->kind == ControlKind::Static && (w->icon != IconKind::NoIcon || (w->style & 0x1F) == SS_ICON);
}

AccessibleRole RoleOf(const HWND__ *w)
{
    switch (w->kind) {
    case ControlKind::Dialog:
        return w->messageBox ? AccessibleRole::Alert : AccessibleRole::Dialog;
    case ControlKind::Button:
        return AccessibleRole::PushButton;
    case ControlKind::Edit:
        return AccessibleRole::Text;
    case ControlKind::ListBox:
        return AccessibleRole::List;
    case ControlKind::Static:
        break;
    }
    return IconStatic(w) ? AccessibleRole::Icon : AccessibleRole::Label;
}

// Whether the control can hold the focus: statics never do, and a disabled
// or hidden control is skipped by clicks and the tab order alike.
bool Focusable(const HWND__ *w)
{
    return w->kind != ControlKind::Static && w->enabled && Visible(w) && w->parent && !w->parent->ended;
}

} // namespace

std::string LabelOf(HWND control)
{
    HWND__ *c = LiveWindow(control);
    if (!c || !c->parent)
        return {};
    const std::vector<HWND__ *> &all = c->parent->controls;
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i] == c) {
            const HWND__ *before = all[i - 1];
            if (before->kind == ControlKind::Static && !IconStatic(before))
                return before->text;
            return {};
        }
    return {};
}

Accessible AccessibleOf(HWND window)
{
    Accessible a;
    HWND__ *w = LiveWindow(window);
    if (!w)
        return a;
    a.role = RoleOf(w);
    AccessibleStates &s = a.states;
    s.visible = Visible(w) || w->kind == ControlKind::Dialog;
    if (w->kind == ControlKind::Dialog) {
        a.name = w->text;
        // A dialog with a modal box over it is disabled while the box is up,
        // as Windows disables the owner of a modal dialog or message box.
        s.enabled = w->enabled && core::TakesInput(w);
        s.active = !w->ended && w == core::NewestDialog();
        s.modal = true;
        return a;
    }
    // The controls of a dialog under a box or a file dialog take no input,
    // and say so.
    s.enabled = w->enabled && core::TakesInput(w->parent);
    s.focusable = Focusable(w);
    // Only the dialog that takes input holds the keyboard focus; the one
    // under a box keeps its focus for later, unannounced.
    s.focused = HasFocus(w) && w->parent == core::NewestDialog();
    switch (w->kind) {
    case ControlKind::Button:
        a.name = CaptionOf(w->text).text;
        s.isDefault = core::IsPushButton(w) && w->parent->defButton == w;
        break;
    case ControlKind::Edit:
        a.name = LabelOf(w);
        s.editable = true;
        break;
    case ControlKind::ListBox:
        a.name = LabelOf(w);
        break;
    case ControlKind::Static:
        if (!IconStatic(w))
            a.name = w->text;
        break;
    case ControlKind::Dialog:
        break;
    }
    return a;
}

Accessible AccessibleOfRow(HWND list, int row)
{
    Accessible a;
    a.role = AccessibleRole::ListItem;
    HWND__ *l = LiveWindow(list);
    if (!l || l->kind != ControlKind::ListBox || row < 0 || row >= static_cast<int>(l->rows.size()))
        return a;
    a.name = l->rows[row];
    AccessibleStates &s = a.states;
    s.visible = Visible(l);
    s.enabled = l->enabled && core::TakesInput(l->parent);
    s.selectable = true;
    s.focusable = Focusable(l);
    s.selected = l->curSel == row;
    // The selected row carries the list's focus, as a screen reader expects
    // of a single-selection list.
    s.focused = s.selected && HasFocus(l) && l->parent == core::NewestDialog();
    return a;
}

std::vector<HWND> AccessibleChildren(HWND dialog)
{
    std::vector<HWND> children;
    HWND__ *d = LiveWindow(dialog);
    if (!d || d->kind != ControlKind::Dialog)
        return children;
    for (HWND__ *c : d->controls)
        if (Visible(c))
            children.push_back(c);
    return children;
}

} // namespace layer
