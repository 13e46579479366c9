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

} // namespace fltkwin
