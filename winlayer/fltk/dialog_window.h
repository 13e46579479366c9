// The dialog's top-level window: built from the core's dialog and controls,
// laid out in dialog units, and the one place where keys become dialog keys.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <functional>

#include "classic_look.h"
#include "backend_api.h"

namespace fltkwin {

class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(HWND dialog, BaseUnits units);
    ~DialogWindow() override;

    // Something of the dialog or a control changed in the core; show it.
    void Changed(HWND window, layer::Change what);
    bool Painted() const { return painted_; }
    // Called once, when the window is drawn for the first time.
    std::function<void()> onFirstDraw;

    int handle(int event) override;
    void draw() override;

private:
    static void CloseRequested(Fl_Widget *window, void *);
    Fl_Widget *WidgetOf(HWND control) const;
    int DialogKey(); // 1 when the key was the dialog's
    void MoveMark(HWND *shown, HWND now);
    void ShowFocus();

    HWND dialog_;
    HWND shownFocus_ = nullptr;   // the control drawn with the focus mark
    HWND shownDefault_ = nullptr; // the button drawn with the default frame
    bool painted_ = false;
};

// The FLTK widget that shows a window of the core: a dialog's DialogWindow,
// a control's widget; null while it has none.
Fl_Widget *WidgetOf(HWND window);
// An edit box's input field; null for any other window.
Fl_Input *InputOf(HWND window);

} // namespace fltkwin
