// The desktop backend: the layer's dialogs, message boxes and file dialog in
// FLTK 1.3 windows on X11.
//
// What it does: lays the dialog out from the template in dialog units of the
// measured dialog font; draws every control from the core's state in the
// classic look; turns clicks, keys, typing, the wheel and the close box into
// the core's User* calls; keeps FLTK's keyboard focus where the core's focus
// is; shows message boxes and the chooser modally over the dialog.
// What it does not do: decide anything a dialog manager decides. Tab order,
// Enter, Esc, Space, list keys, enabled checks and selection are the core's.
#pragma once

#include "classic_look.h"
#include "dialog_manager.h"

namespace fltkwin {

class FltkBackend : public layer::Backend {
public:
    bool Create(HWND dialog) override;
    void RunModal(HWND dialog) override;
    void Destroy(HWND dialog) override;
    void Changed(HWND window, layer::Change what) override;
    int RowsInView(HWND list) override;
    layer::UnitSize TextSize(const std::string &ansi) override;
    bool ChooseFile(const layer::FileRequest &request, layer::FileAnswer &answer) override;

    // Shows the dialog's window without running its loop (RunModal does both).
    void Show(HWND dialog);
    // Whether the dialog's window has been drawn on the screen yet.
    bool Painted(HWND dialog) const;

private:
    BaseUnits units_;
};

} // namespace fltkwin
