// Kept apart: the X headers define names (None, Bool, Status) that clash
// with the layer's.
#include "display.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>

namespace fltkwin {

bool OpenDisplay()
{
    if (fl_display)
        return true;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    fl_open_display(display);
    // A held key repeats as presses alone, without a release before each, so
    // that a key's release (Space on a button) comes once, when it really
    // comes up.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    return true;
}

const char *DisplayName()
{
    const char *name = XDisplayName(nullptr);
    return name ? name : "";
}

void SyncDisplay()
{
    if (fl_display)
        XSync(fl_display, False);
}

} // namespace fltkwin
