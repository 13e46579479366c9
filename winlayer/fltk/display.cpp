// Kept apart: the X headers define names (None, Bool, Status) that clash
// with the layer's.
#include "display.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "keyboard_owner.h"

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
    TakeKeyboardOnShow();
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

double DesktopScale()
{
    // XGetDefault reads the server's resources (what xrdb sets), or
    // ~/.Xdefaults where the server has none, as Xft itself does.
    const char *dpi = fl_display ? XGetDefault(fl_display, "Xft", "dpi") : nullptr;
    return ScaleFromSettings(dpi, getenv("GDK_SCALE"));
}

double ScaleFromSettings(const char *xftDpi, const char *gdkScale)
{
    constexpr double kMost = 4.0;
    if (gdkScale && *gdkScale) {
        char *end = nullptr;
        errno = 0;
        long whole = strtol(gdkScale, &end, 10);
        if (errno == 0 && *end == '\0' && whole >= 1)
            return std::min(static_cast<double>(whole), kMost);
    }
    if (xftDpi && *xftDpi) {
        char *end = nullptr;
        double dpi = strtod(xftDpi, &end);
        while (*end == ' ' || *end == '\t')
            ++end;
        if (*end == '\0' && std::isfinite(dpi) && dpi > 0)
            return std::clamp(std::round(dpi / 96.0 * 4.0) / 4.0, 1.0, kMost);
    }
    return 1.0;
}

} // namespace fltkwin
