// The dialog's top-level window: a widget for each control, placed in dialog
// units, the core's changes shown on them, and keys handed to the core.
#include "dialog_window.h"

#include <FL/Fl.H>

#include <algorithm>

#include "codepage.h"
#include "key_table.h"
#include "keyboard_owner.h"
#include "widgets.h"

namespace fltkwin {

namespace {

// The window's rectangle as laid out at 96 DPI, then scaled edge by edge, so
// that controls that met still meet.
layer::PixelRect Pixels(const HWND__ *w, BaseUnits units)
{
    layer::PixelRect r = layer::DialogUnitsToPixels(w->x, w->y, w->cx, w->cy, units.x, units.y);
    int left = Scaled(r.x), top = Scaled(r.y);
    return {left, top, Scaled(r.x + r.cx) - left, Scaled(r.y + r.cy) - top};
}

// The widget that draws control c in the rectangle r.
Fl_Widget *MakeWidget(HWND c, layer::PixelRect r, BaseUnits units, int tabWidth)
{
    switch (c->kind) {
    case ControlKind::Button: {
        auto *button = new PushButton(r.x, r.y, r.cx, r.cy);
        button->SetCaption(c->text);
        button->tabWidth = tabWidth;
        button->onPress = [c] { layer::UserFocus(c); };
        button->onClick = [c] { layer::UserClick(c); };
        button->hasFocus = [c] { return layer::HasFocus(c); };
        button->isDefault = [c] { return c->parent->defButton == c; };
        button->isPushed = [c] { return c->pushed; };
        return button;
    }
    case ControlKind::Edit:
        return new EditBox(r.x, r.y, r.cx, r.cy, c);
    case ControlKind::ListBox:
        return new ListView(r.x, r.y, r.cx, r.cy, c, Scaled(units.y), tabWidth);
    case ControlKind::Static:
    case ControlKind::Dialog:
        break;
    }
    if (c->icon != IconKind::NoIcon)
        return new IconView(r.x, r.y, r.cx, r.cy, c);
    return new StaticText(r.x, r.y, r.cx, r.cy, c, tabWidth);
}

// Puts the dialog's window over the middle of its owner where it has one on
// the screen; else DS_CENTER puts it in the middle of the screen's work
// area. Always within the work area.
void PlaceOnScreen(Fl_Window *window, HWND dialog, BaseUnits units)
{
    int sx, sy, sw, sh, w = window->w(), h = window->h();
    Fl::screen_work_area(sx, sy, sw, sh);
    auto *owner = dialog->owner ? static_cast<DialogWindow *>(dialog->owner->backendData) : nullptr;
    int X = sx + Pixels(dialog, units).x, Y = sy + Pixels(dialog, units).y;
    if (owner && owner->shown()) {
        X = owner->x() + (owner->w() - w) / 2;
        Y = owner->y() + (owner->h() - h) / 2;
    } else if (dialog->style & DS_CENTER) {
        X = sx + (sw - w) / 2;
        Y = sy + (sh - h) / 2;
    }
    window->position(std::clamp(X, sx, std::max(sx, sx + sw - w)), std::clamp(Y, sy, std::max(sy, sy + sh - h)));
}

// Shows what changed of a control on its widget.
void ShowChange(Fl_Widget *widget, HWND window, layer::Change what)
{
    switch (what) {
    case layer::Change::Text:
        if (window->kind == ControlKind::Edit)
            static_cast<EditBox *>(widget)->ShowCoreText();
        else if (window->kind == ControlKind::Button)
            static_cast<PushButton *>(widget)->SetCaption(window->text);
        else
            widget->redraw();
        break;
    case layer::Change::Enabled:
        if (window->enabled)
            widget->activate();
        else
            widget->deactivate();
        widget->redraw();
        break;
    case layer::Change::Rows:
        if (window->kind == ControlKind::ListBox)
            static_cast<ListView *>(widget)->RowsChanged();
        break;
    case layer::Change::Selection:
        if (window->kind == ControlKind::ListBox)
            static_cast<ListView *>(widget)->SelectionChanged();
        break;
    case layer::Change::Pushed:
        widget->redraw();
        break;
    case layer::Change::Focus:
        break;
    }
}

} // namespace

DialogWindow::DialogWindow(HWND dialog, BaseUnits units)
    : Fl_Double_Window(0, 0, Pixels(dialog, units).cx, Pixels(dialog, units).cy), dialog_(dialog)
{
    dialog->backendData = this;
    box(FL_FLAT_BOX);
    color(colour::kFace);
    size_range(w(), h(), w(), h()); // a dialog frame does not resize
    xclass("Lexivane");
    copy_label(layer::AnsiToUtf8(dialog->text).c_str());
    callback(CloseRequested);

    // Dialog units count from the client area's corner, as the window's do.
    int tabWidth = Scaled(8 * units.x); // tab stops every eight average characters
    begin();
    for (HWND c : dialog->controls) {
        Fl_Widget *widget = MakeWidget(c, Pixels(c, units), units, tabWidth);
        if (!c->enabled)
            widget->deactivate();
        if (!(c->style & WS_VISIBLE))
            widget->hide();
        c->backendData = widget;
    }
    end();

    PlaceOnScreen(this, dialog, units);
    // A dialog with an owner is modal to it.
    if (dialog->owner)
        set_modal();
    shownFocus_ = dialog->focus;
    shownDefault_ = dialog->defButton;
}

DialogWindow::~DialogWindow()
{
    for (HWND c : dialog_->controls)
        c->backendData = nullptr;
    dialog_->backendData = nullptr;
}

Fl_Widget *DialogWindow::WidgetOf(HWND control) const
{
    return control ? static_cast<Fl_Widget *>(control->backendData) : nullptr;
}

Fl_Widget *WidgetOf(HWND window)
{
    if (!window || !window->backendData)
        return nullptr;
    if (window->kind == ControlKind::Dialog)
        return static_cast<DialogWindow *>(window->backendData);
    return static_cast<Fl_Widget *>(window->backendData);
}

Fl_Input *InputOf(HWND window)
{
    return window && window->kind == ControlKind::Edit ? static_cast<Fl_Input *>(WidgetOf(window)) : nullptr;
}

// The window manager's close box (and Alt+F4): the core decides; the window
// stays until the dialog has ended.
void DialogWindow::CloseRequested(Fl_Widget *window, void *)
{
    layer::UserClose(static_cast<DialogWindow *>(window)->dialog_);
}

void DialogWindow::draw()
{
    Fl_Double_Window::draw();
    if (!painted_) {
        painted_ = true;
        if (onFirstDraw)
            onFirstDraw();
    }
}

void DialogWindow::Changed(HWND window, layer::Change what)
{
    if (window == dialog_) {
        if (what == layer::Change::Text)
            copy_label(layer::AnsiToUtf8(dialog_->text).c_str());
        else if (what == layer::Change::Focus)
            ShowFocus();
        return;
    }
    if (Fl_Widget *widget = WidgetOf(window))
        ShowChange(widget, window, what);
}

// Redraws the control that wore a mark (*shown) and the one that wears it now.
void DialogWindow::MoveMark(HWND *shown, HWND now)
{
    if (*shown == now)
        return;
    if (Fl_Widget *old = WidgetOf(*shown))
        old->redraw();
    if (Fl_Widget *next = WidgetOf(now))
        next->redraw();
    *shown = now;
}

// The core moved the focus or the default button: move the marks, and FLTK's keyboard focus with
// them while this window has the keyboard. Widgets accept FLTK's focus only
// when the core gave it to them, so FLTK cannot move it anywhere else.
void DialogWindow::ShowFocus()
{
    HWND now = dialog_->focus;
    MoveMark(&shownFocus_, now);
    MoveMark(&shownDefault_, dialog_->defButton);
    Fl_Widget *current = Fl::focus();
    if (!shown() || !current || !contains(current))
        return; // another window has the keyboard; FLTK asks again on return
    Fl_Widget *target = WidgetOf(now);
    if (target == current)
        return;
    if (!target || !target->take_focus())
        Fl::focus(this);
}

int DialogWindow::handle(int event)
{
    if (event == FL_PUSH)
        TakeKeyboard(this); // a click activates the window, where no window manager does
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && DialogKey())
        return 1;
    if (event == FL_KEYUP) {
        if (std::optional<DialogKeyPress> press = DialogKeyOf(Fl::event_key(), false))
            layer::UserKeyUp(dialog_, press->key);
        return 1;
    }
    return Fl_Double_Window::handle(event);
}

// Keys come here when the focused widget did not use them (the edit box keeps
// its caret keys and characters). This only names the key, or the character
// typed; the core decides what it does, and FLTK's own navigation never sees
// it.
int DialogWindow::DialogKey()
{
    bool alt = Fl::event_state(FL_ALT) != 0;
    if (std::optional<DialogKeyPress> press = DialogKeyOf(Fl::event_key(), Fl::event_state(FL_SHIFT) != 0)) {
        if (alt && press->key == layer::Key::Space)
            return 0;                                           // Alt+Space belongs to the window manager
        layer::UserKey(dialog_, press->key, press->shift, alt); // Alt+F4 too, when no window manager took it
        return 1;
    }
    if (Fl::event_state(FL_CTRL | FL_META) || Fl::event_length() == 0)
        return 0;
    std::string ansi = layer::Utf8ToAnsi(std::string_view(Fl::event_text(), Fl::event_length()));
    if (ansi.size() != 1)
        return 0;
    layer::UserChar(dialog_, ansi[0], alt);
    return 1;
}

} // namespace fltkwin
