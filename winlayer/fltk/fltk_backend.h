// The desktop backend: the core's dialogs (the program's and its message
// boxes) in FLTK 1.3 windows on X11, and GTK 3's file chooser where it loads.
//
// What it implements ([X]) and leaves out ([ ]), in the order every backend
// header lists it:
// [X] dialogs: a window per dialog (the program's and its message boxes),
//     laid out from the core's dialog units in the measured dialog font,
//     grown as a whole by the desktop's scale factor (GDK_SCALE where set,
//     else Xft.dpi over 96), centred over its owner
//     (modal to it) or by DS_CENTER
// [X] text size: a text's size in the measured dialog font
// [X] list rows: the whole rows of the dialog font a list shows
// [X] file chooser: GTK 3's chooser where GTK 3 loads (its name field taking
//     a typed name at the first Return), else the layer's own save form (a
//     dialog of the core, shown as any other), for one answer
// [X] drawing: every control drawn from the core's state in the classic look:
//     push buttons with the focus and default marks, pushed while Space is
//     held, their mnemonics underlined; statics (text or icon), the edit box,
//     the list with its scroll bar
// [X] input: clicks, typed changes, pastes, picked rows, the wheel and the
//     scroll bar, the close box, each key (down and up) mapped to a
//     layer::Key and each other character typed; FLTK's keyboard focus kept
//     where the core's focus is, and the X keyboard focus taken when a window
//     is shown or clicked where no window manager gives it; the edit box's
//     caret, its Up and Down moving it as Left and Right, and its context menu
// [X] accessibility: the dialogs, their controls and the list's rows in the
//     desktop's accessibility tree through ATK and its AT-SPI bridge (roles,
//     names and states from the core's accessible.h), with events for focus,
//     selection, text and dialogs coming and going; only where a bus is
// [ ] the core's decisions: tab order, Enter, Esc, Space, the arrows, list
//     keys and type-ahead, mnemonics, what a paste puts in, which menu items
//     can act, enabled checks, selection, message box answers and the file
//     name's checks are the core's
// [ ] keyboard accelerators, menus other than the edit box's, a system menu,
//     and a greyed-out close box of the window manager (a Yes/No box just
//     ignores it)
#pragma once

#include "classic_look.h"
#include "backend_api.h"

namespace fltkwin {

class FltkBackend : public layer::Backend {
public:
    bool Create(HWND dialog) override;
    void RunModal(HWND dialog) override;
    void Destroy(HWND dialog) override;
    void Changed(HWND window, layer::Change what) override;
    int RowsInView(HWND list) override;
    layer::UnitSize TextSize(const std::string &ansi) override;
    bool ChooseFile(const layer::FileRequest &request, layer::FileAnswer *answer) override;

    // Shows the dialog's window without running its loop (RunModal does both).
    void Show(HWND dialog);
    // Whether the dialog's window has been drawn on the screen yet.
    bool Painted(HWND dialog) const;

private:
    BaseUnits units_;
};

} // namespace fltkwin
