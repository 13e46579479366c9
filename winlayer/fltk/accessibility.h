// The window in the desktop's accessibility tree: the ATK bridge started
// once the first dialog is drawn, and what a screen reader must hear
// (focus, selection, text, a dialog coming and going) told to it as events.
// Without an accessibility bus, or with NO_AT_BRIDGE=1, none of it starts:
// no time is spent and nothing is printed.
#pragma once

#include "backend_api.h"

namespace fltkwin {

// The backend's dialog is on the screen / about to go.
void AccessibleDialogShown(HWND dialog);
// A dialog was drawn for the first time: the bridge may start now, without
// holding up the first picture.
void AccessibleDialogPainted();
void AccessibleDialogGone(HWND dialog);
// The core changed something of a window (the backend's Changed).
void AccessibleChanged(HWND window, layer::Change what);
// A window not of the layer's (the file chooser) takes the keyboard from the
// dialogs, and gives it back.
void AccessibleAwayFromDialogs();
void AccessibleBackToDialogs();
// The user worked an edit box: its text, caret or selection may have moved.
void AccessibleEditWorked(HWND edit);

} // namespace fltkwin
