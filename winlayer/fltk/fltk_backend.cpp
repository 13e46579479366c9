#include "fltk_backend.h"

#include <FL/Fl.H>

#include <cstdio>

#include "dialog_window.h"
#include "display.h"
#include "file_chooser.h"
#include "message_box.h"

namespace fltkwin {

namespace {

DialogWindow *WindowOf(HWND window) {
    HWND__ *w = layer::LiveWindow(window);
    if (w && w->kind != ControlKind::Dialog)
        w = w->parent;
    return w ? static_cast<DialogWindow *>(w->backendData) : nullptr;
}

// The display and the look, once per process; false without a display.
bool StartToolkit(BaseUnits &units) {
    if (!OpenDisplay())
        return false;
    SetUpLook();
    if (units.x == 0)
        units = MeasureBaseUnits();
    return true;
}

} // namespace

bool FltkBackend::Create(HWND dialog) {
    if (!StartToolkit(units_)) {
        const char *name = DisplayName();
        if (*name) {
            fputs("lexivane: cannot open the display \"", stderr);
            fputs(name, stderr);
            fputs("\"; the editor needs an X display to show its window\n", stderr);
        } else {
            fputs("lexivane: no display to try (DISPLAY is not set); the editor needs an X display to show its window\n",
                  stderr);
        }
        return false;
    }
    new DialogWindow(dialog, units_); // owned through dialog->backendData
    return true;
}

void FltkBackend::Show(HWND dialog) {
    if (DialogWindow *window = WindowOf(dialog))
        window->show();
}

bool FltkBackend::Painted(HWND dialog) const {
    DialogWindow *window = WindowOf(dialog);
    return window && window->Painted();
}

void FltkBackend::RunModal(HWND dialog) {
    Show(dialog);
    while (!dialog->ended && WindowOf(dialog))
        Fl::wait();
}

void FltkBackend::Destroy(HWND dialog) {
    delete WindowOf(dialog); // hides it
    Fl::flush();
}

void FltkBackend::Changed(HWND window, layer::Change what) {
    if (DialogWindow *dialogWindow = WindowOf(window))
        dialogWindow->Changed(window, what);
}

int FltkBackend::MessageBox(HWND owner, const std::string &text, const std::string &caption, UINT type) {
    bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
    if (!StartToolkit(units_))
        return yesNo ? IDNO : IDOK;
    MessageIcon icon = MessageIcon::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: icon = MessageIcon::Error; break;
    case MB_ICONQUESTION: icon = MessageIcon::Question; break;
    case 0x30 /* MB_ICONWARNING */: icon = MessageIcon::Warning; break;
    case MB_ICONINFORMATION: icon = MessageIcon::Information; break;
    }
    return RunMessageBox(WindowOf(owner), text, caption, icon, yesNo ? MessageButtons::YesNo : MessageButtons::Ok,
                         units_);
}

bool FltkBackend::ChooseFile(const layer::FileRequest &request, std::string &path) {
    if (!StartToolkit(units_))
        return false;
    return fltkwin::ChooseFile(request, path, WindowOf(request.owner), units_);
}

} // namespace fltkwin
