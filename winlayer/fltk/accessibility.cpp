// What a screen reader must hear of the dialogs, told through ATK's signals,
// which the bridge turns into the bus's events: dialogs coming and going,
// which one is active, and the focus in it. What changes in the controls is
// accessible_changes.cpp's; the objects are accessible_objects.cpp's; what
// each says comes from the core.
#include "accessibility.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <unordered_map>

#include "accessibility_bus.h"
#include "accessible.h"
#include "accessible_changes.h"
#include "accessible_objects.h"
#include "dialog_window.h"
#include "glib_loop.h"

namespace fltkwin {

namespace {

// The control each dialog's focus was last told to be on.
std::unordered_map<HWND, HWND> gToldFocus;
HWND gActive = nullptr;
// The focus, when it moved (or always, when the dialog has just become
// active again, as Windows tells it then). The default push button is only
// read: AT-SPI has no event for it.
void TellFocus(HWND dialog, bool again)
{
    TellPending(); // what changed before the focus moved comes first
    HWND &told = gToldFocus[dialog];
    HWND now = dialog->focus;
    if (told != now || again) {
        if (told && told != now && layer::LiveWindow(told))
            TellState(ExistingAccessible(told), ATK_STATE_FOCUSED, false);
        told = now;
        if (now)
            TellState(AccessibleFor(now), ATK_STATE_FOCUSED, true);
    }
}

void Deactivate()
{
    TellPending();
    if (!gActive || !layer::LiveWindow(gActive))
        return;
    AtkObject *object = AccessibleFor(gActive);
    TellState(object, ATK_STATE_ACTIVE, false);
    g_signal_emit_by_name(object, "deactivate");
    gActive = nullptr;
}

HWND TopDialog()
{
    std::vector<HWND> &shown = ShownDialogs();
    return !shown.empty() && layer::LiveWindow(shown.back()) ? shown.back() : nullptr;
}

// The top dialog is active only while it takes input: under a file dialog,
// and the boxes that refuse its names, the file dialog has the keyboard.
void Activate(HWND dialog)
{
    if (gActive == dialog || !layer::AccessibleOf(dialog).states.enabled)
        return;
    Deactivate();
    gActive = dialog;
    AtkObject *object = AccessibleFor(dialog);
    g_signal_emit_by_name(object, "activate");
    TellState(object, ATK_STATE_ACTIVE, true);
    TellFocus(dialog, true);
}

// A dialog on the screen: the root's new child, and active.
void Introduce(HWND dialog)
{
    std::vector<HWND> &shown = ShownDialogs();
    AtkObject *object = AccessibleFor(dialog);
    g_signal_emit_by_name(AccessibleRoot(), "children-changed::add", static_cast<guint>(shown.size() - 1), object);
    g_signal_emit_by_name(object, "create");
    Emitted();
    Activate(dialog);
}
// The desktop moves the keyboard between programs: the top dialog is active
// while it has the keyboard. Focus moving inside a window, or to a dialog's
// own message box (told when the box is shown), changes nothing here.
int WatchKeyboard(void *event, void *)
{
    auto *x = static_cast<XEvent *>(event);
    if ((x->type != FocusIn && x->type != FocusOut) || x->xfocus.mode == NotifyGrab || x->xfocus.mode == NotifyUngrab ||
        x->xfocus.detail == NotifyInferior || x->xfocus.detail > NotifyNonlinearVirtual)
        return 0;
    HWND top = TopDialog();
    Fl_Window *window = top && WidgetOf(top) ? WidgetOf(top)->as_window() : nullptr;
    if (!BridgeUp() || !window || !window->shown() || fl_xid(window) != x->xfocus.window)
        return 0;
    SetKeyboardElsewhere(x->type == FocusOut);
    if (KeyboardElsewhere())
        Deactivate();
    else if (gActive != top)
        Activate(top);
    return 0;
}

// A screen reader has begun to listen: the window that is active now, and
// its focus, as if it had just become active. From then on the keyboard's
// coming and going is told too.
void TellActive()
{
    static bool watching = false;
    if (!watching) {
        Fl::add_system_handler(WatchKeyboard, nullptr);
        watching = true;
    }
    gActive = nullptr;
    if (HWND top = TopDialog(); top && !KeyboardElsewhere())
        Activate(top);
}

} // namespace

void AccessibleDialogShown(HWND dialog)
{
    std::vector<HWND> &shown = ShownDialogs();
    if (std::find(shown.begin(), shown.end(), dialog) != shown.end())
        return;
    shown.push_back(dialog);
    ControlsShown(dialog);
    if (BridgeUp()) {
        TellWhoTakesInput(); // the dialogs under it no longer do
        Introduce(dialog);
    }
}

void AccessibleDialogPainted()
{
    StartBridgeSoon(TellActive);
}

void AccessibleDialogGone(HWND dialog)
{
    std::vector<HWND> &shown = ShownDialogs();
    auto it = std::find(shown.begin(), shown.end(), dialog);
    if (it == shown.end())
        return;
    bool wasActive = gActive == dialog;
    ControlsGone(dialog);
    if (BridgeUp()) {
        if (wasActive)
            Deactivate();
        AtkObject *object = AccessibleFor(dialog);
        g_signal_emit_by_name(object, "destroy");
        g_signal_emit_by_name(AccessibleRoot(), "children-changed::remove", static_cast<guint>(it - shown.begin()),
                              object);
        Emitted();
    }
    shown.erase(it);
    gToldFocus.erase(dialog);
    ForgetDialog(dialog);
    if (BridgeUp())
        TellWhoTakesInput();
    if (wasActive) {
        gActive = nullptr;
        if (HWND top = TopDialog(); top && BridgeUp())
            Activate(top);
    }
}

void AccessibleAwayFromDialogs()
{
    SetKeyboardElsewhere(true);
    if (BridgeUp())
        Deactivate();
}

void AccessibleBackToDialogs()
{
    SetKeyboardElsewhere(false);
    if (BridgeUp())
        TellActive();
}

void AccessibleChanged(HWND window, layer::Change what)
{
    if (!BridgeUp() || !layer::LiveWindow(window))
        return;
    switch (what) {
    case layer::Change::Focus:
        if (window->kind == ControlKind::Dialog)
            TellFocus(window, false);
        break;
    case layer::Change::Text:
        if (window->kind == ControlKind::Edit || window->kind == ControlKind::Static)
            TellText(window);
        if (window->kind != ControlKind::Edit)
            TellNameLater(window);
        break;
    case layer::Change::Enabled:
        TellEnabled(window);
        // A file dialog's end gives the keyboard back to the dialog under it.
        if (window->kind == ControlKind::Dialog && window == TopDialog() && !KeyboardElsewhere())
            Activate(window);
        break;
    case layer::Change::Rows:
        TellRowsChanged(window);
        break;
    case layer::Change::Selection:
        TellSelectionLater(window);
        break;
    case layer::Change::Pushed:
        break;
    }
}

void AccessibleEditWorked(HWND edit)
{
    if (BridgeUp())
        TellEditWorked(edit);
}

} // namespace fltkwin