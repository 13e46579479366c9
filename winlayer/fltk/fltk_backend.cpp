// FltkBackend: the desktop backend that makes each dialog an FLTK window, runs
// its modal loop, measures texts, and picks GTK's chooser or the layer's form.
#include "fltk_backend.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "accessibility.h"
#include "dialog_window.h"
#include "display.h"
#include "gtk3_chooser.h"
#include "gtk3_library.h"
#include "keyboard_owner.h"
#include "widgets.h"

namespace fltkwin {

namespace {

DialogWindow *WindowOf(HWND window)
{
    HWND__ *w = layer::LiveWindow(window);
    if (w && w->kind != ControlKind::Dialog)
        w = w->parent;
    return w ? static_cast<DialogWindow *>(w->backendData) : nullptr;
}

// The display and the look, once per process; false without a display.
bool StartToolkit(BaseUnits *units)
{
    if (!OpenDisplay())
        return false;
    SetUpLook(DesktopScale());
    if (units->x == 0)
        *units = MeasureBaseUnits();
    return true;
}

} // namespace

bool FltkBackend::Create(HWND dialog)
{
    if (!StartToolkit(&units_)) {
        const char *name = DisplayName();
        if (*name) {
            fputs("lexivane: cannot open the display \"", stderr);
            fputs(name, stderr);
            fputs("\"; the editor needs an X display to show its window\n", stderr);
        } else {
            fputs(
                "lexivane: no display to try (DISPLAY is not set); the editor needs an X display to show its window\n",
                stderr);
        }
        return false;
    }
    auto *window = new DialogWindow(dialog, units_); // owned through dialog->backendData
    window->onFirstDraw = AccessibleDialogPainted;
    return true;
}

void FltkBackend::Show(HWND dialog)
{
    if (DialogWindow *window = WindowOf(dialog)) {
        window->show();
        AccessibleDialogShown(dialog);
    }
}

bool FltkBackend::Painted(HWND dialog) const
{
    DialogWindow *window = WindowOf(dialog);
    return window && window->Painted();
}

void FltkBackend::RunModal(HWND dialog)
{
    Show(dialog);
    while (!dialog->ended && WindowOf(dialog))
        Fl::wait();
}

// A box's owner takes the keyboard back, as Windows activates the owner of a
// modal dialog that ends.
void FltkBackend::Destroy(HWND dialog)
{
    AccessibleDialogGone(dialog);
    HWND owner = dialog->owner;
    delete WindowOf(dialog); // hides it
    Fl::flush();
    TakeKeyboardBack(WindowOf(owner));
}

void FltkBackend::Changed(HWND window, layer::Change what)
{
    if (DialogWindow *dialogWindow = WindowOf(window))
        dialogWindow->Changed(window, what);
    AccessibleChanged(window, what);
}

int FltkBackend::RowsInView(HWND list)
{
    auto *view = static_cast<ListView *>(static_cast<Fl_Widget *>(list->backendData));
    return view ? view->PageRows() : 1;
}

// Rounded up, so that the text fits the static made from the size. The text
// is measured in the font on the screen and taken back to 96 DPI, where the
// units count.
layer::UnitSize FltkBackend::TextSize(const std::string &ansi)
{
    if (!StartToolkit(&units_))
        return {};
    std::string shown = ScreenText(ansi, true);
    fl_font(kDialogFont, DialogFontSize());
    int widest = 0, lines = 0;
    for (size_t pos = 0; pos <= shown.size(); ++lines) {
        size_t end = std::min(shown.find('\n', pos), shown.size());
        widest = std::max(widest, TextLineWidth(std::string_view(shown).substr(pos, end - pos), Scaled(8 * units_.x)));
        pos = end + 1;
    }
    int height = lines * fl_height();
    widest = static_cast<int>(std::ceil(widest / LookScale()));
    height = static_cast<int>(std::ceil(height / LookScale()));
    return {(widest * 4 + units_.x - 1) / units_.x + 1, (height * 8 + units_.y - 1) / units_.y};
}

bool FltkBackend::ChooseFile(const layer::FileRequest &request, layer::FileAnswer *answer)
{
    if (!StartToolkit(&units_))
        return false;
    // Without GTK 3 the layer's own form asks, a dialog like any other.
    if (!LoadedGtk())
        return layer::ChooseFileInForm(request, answer);
    AccessibleAwayFromDialogs();
    GtkChoice choice = ChooseFileWithGtk(request, answer);
    TakeKeyboardBack(WindowOf(request.owner));
    AccessibleBackToDialogs();
    if (choice == GtkChoice::Unavailable)
        return layer::ChooseFileInForm(request, answer);
    return choice == GtkChoice::Chosen;
}

} // namespace fltkwin
