#include "dialog_window.h"

#include <FL/Fl.H>

#include "codepage.h"
#include "widgets.h"

namespace fltkwin {

namespace {

constexpr int ShiftTab = 0xfe20; // X's ISO_Left_Tab: Shift+Tab on many layouts

layer::PixelRect Pixels(const HWND__ *w, BaseUnits units) {
    return layer::DialogUnitsToPixels(w->x, w->y, w->cx, w->cy, units.x, units.y);
}

} // namespace

DialogWindow::DialogWindow(HWND dialog, BaseUnits units)
    : Fl_Double_Window(0, 0, Pixels(dialog, units).cx, Pixels(dialog, units).cy), dialog_(dialog) {
    dialog->backendData = this;
    box(FL_FLAT_BOX);
    color(colour::Face);
    size_range(w(), h(), w(), h()); // a dialog frame does not resize
    xclass("Lexivane");
    copy_label(layer::AnsiToUtf8(dialog->text).c_str());
    callback(CloseRequested);

    // Dialog units count from the client area's corner, as the window's do.
    int tabWidth = 8 * units.x; // tab stops every eight average characters
    begin();
    for (HWND c : dialog->controls) {
        layer::PixelRect r = Pixels(c, units);
        Fl_Widget *widget = nullptr;
        switch (c->kind) {
        case ControlKind::Button: {
            auto *button = new PushButton(r.x, r.y, r.cx, r.cy);
            button->SetText(ScreenText(c->text, false));
            button->tabWidth = tabWidth;
            button->onPress = [c] { layer::UserFocus(c); };
            button->onClick = [c] { layer::UserClick(c); };
            button->hasFocus = [c] { return c->parent->focus == c; };
            button->isDefault = [c] { return c->parent->defButton == c; };
            widget = button;
            break;
        }
        case ControlKind::Edit:
            widget = new EditBox(r.x, r.y, r.cx, r.cy, c);
            break;
        case ControlKind::ListBox: {
            auto *list = new ListView(r.x, r.y, r.cx, r.cy, c, units.y, tabWidth);
            c->pageRows = list->PageRows();
            widget = list;
            break;
        }
        case ControlKind::Static:
        case ControlKind::Dialog:
            widget = new StaticText(r.x, r.y, r.cx, r.cy, c, tabWidth);
            break;
        }
        if (!c->enabled)
            widget->deactivate();
        if (!(c->style & WS_VISIBLE))
            widget->hide();
        c->backendData = widget;
    }
    end();

    // DS_CENTER: the middle of the screen's work area.
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    if (dialog->style & DS_CENTER)
        position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
    else
        position(sx + Pixels(dialog, units).x, sy + Pixels(dialog, units).y);
    shownFocus_ = dialog->focus;
    shownDefault_ = dialog->defButton;
}

DialogWindow::~DialogWindow() {
    for (HWND c : dialog_->controls)
        c->backendData = nullptr;
    dialog_->backendData = nullptr;
}

Fl_Widget *DialogWindow::WidgetOf(HWND control) const {
    return control ? static_cast<Fl_Widget *>(control->backendData) : nullptr;
}

// The window manager's close box (and Alt+F4): the core decides; the window
// stays until the dialog has ended.
void DialogWindow::CloseRequested(Fl_Widget *window, void *) {
    layer::UserClose(static_cast<DialogWindow *>(window)->dialog_);
}

void DialogWindow::draw() {
    Fl_Double_Window::draw();
    painted_ = true;
}

void DialogWindow::Changed(HWND window, layer::Change what) {
    if (window == dialog_) {
        if (what == layer::Change::Text)
            copy_label(layer::AnsiToUtf8(dialog_->text).c_str());
        else if (what == layer::Change::Focus)
            ShowFocus();
        return;
    }
    Fl_Widget *widget = WidgetOf(window);
    if (!widget)
        return;
    switch (what) {
    case layer::Change::Text:
        if (window->kind == ControlKind::Edit)
            static_cast<EditBox *>(widget)->ShowCoreText();
        else if (window->kind == ControlKind::Button)
            static_cast<PushButton *>(widget)->SetText(ScreenText(window->text, false));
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
    case layer::Change::Focus:
        break;
    }
}

// The core moved the focus or the default button: move the marks, and FLTK's keyboard focus with
// them while this window has the keyboard. Widgets accept FLTK's focus only
// when the core gave it to them, so FLTK cannot move it anywhere else.
void DialogWindow::ShowFocus() {
    HWND now = dialog_->focus;
    if (shownFocus_ != now) {
        if (Fl_Widget *old = WidgetOf(shownFocus_))
            old->redraw();
        if (Fl_Widget *next = WidgetOf(now))
            next->redraw();
        shownFocus_ = now;
    }
    if (shownDefault_ != dialog_->defButton) {
        if (Fl_Widget *old = WidgetOf(shownDefault_))
            old->redraw();
        if (Fl_Widget *next = WidgetOf(dialog_->defButton))
            next->redraw();
        shownDefault_ = dialog_->defButton;
    }
    Fl_Widget *current = Fl::focus();
    if (!shown() || !current || !contains(current))
        return; // another window has the keyboard; FLTK asks again on return
    Fl_Widget *target = WidgetOf(now);
    if (target == current)
        return;
    if (!target || !target->take_focus())
        Fl::focus(this);
}

int DialogWindow::handle(int event) {
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && DialogKey())
        return 1;
    return Fl_Double_Window::handle(event);
}

// Keys come here when the focused widget did not use them (the edit box keeps
// its caret keys and characters). The core decides what each does; the
// navigation keys are kept from FLTK's own focus moves either way.
int DialogWindow::DialogKey() {
    int key = Fl::event_key();
    bool shift = Fl::event_state(FL_SHIFT) != 0;
    HWND focus = dialog_->focus;
    bool onList = focus && focus->kind == ControlKind::ListBox;
    bool onButton = focus && focus->kind == ControlKind::Button;
    auto listKey = [&](layer::Key k) {
        if (onList)
            layer::UserKey(dialog_, k, shift);
        return 1;
    };
    switch (key) {
    case FL_Tab:
    case ShiftTab:
        layer::UserKey(dialog_, layer::Key::Tab, shift || key == ShiftTab);
        return 1;
    case FL_Enter:
    case FL_KP_Enter:
        layer::UserKey(dialog_, layer::Key::Enter, shift);
        return 1;
    case FL_Escape:
        layer::UserKey(dialog_, layer::Key::Escape, shift);
        return 1;
    case ' ':
        if (!onButton)
            return 0;
        layer::UserKey(dialog_, layer::Key::Space, shift);
        return 1;
    case FL_Up: return listKey(layer::Key::Up);
    case FL_Down: return listKey(layer::Key::Down);
    case FL_Page_Up: return listKey(layer::Key::PageUp);
    case FL_Page_Down: return listKey(layer::Key::PageDown);
    case FL_Home: return listKey(layer::Key::Home);
    case FL_End: return listKey(layer::Key::End);
    case FL_Left:
    case FL_Right:
        return 1;
    default:
        return 0;
    }
}

} // namespace fltkwin
