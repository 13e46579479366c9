// The X display, opened by us before FLTK would open it (FLTK ends the
// process when it cannot).
#pragma once

namespace fltkwin {

// True when the display is open, opening it on the first call.
bool OpenDisplay();

// The display that OpenDisplay tries: DISPLAY's value, or an empty text.
const char *DisplayName();

// Waits until the display has done every request sent so far.
void SyncDisplay();

// The desktop's scale factor for our windows, read as desktop programs read
// it: GDK_SCALE where it is set, else Xft.dpi from the X resources over 96.
// 1.0 without either, or before the display is open.
double DesktopScale();

// The factor those settings give (either may be null): GDK_SCALE, a whole
// number from 1 up; else Xft.dpi / 96, to the nearest quarter. Never below 1
// (a desktop under 96 DPI keeps the 96-DPI size) nor above 4. A value that is
// not such a number is ignored, as if unset.
double ScaleFromSettings(const char *xftDpi, const char *gdkScale);

} // namespace fltkwin
