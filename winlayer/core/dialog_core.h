// Inside the core: the steps of a modal dialog, shared by DialogBoxParamA and
// MessageBoxA.
#pragma once

#include "dialog_template.h"
#include "window_records.h"

namespace layer {

// The windows of a dialog from its template, not yet shown; null when a
// control's class is unknown.
HWND BuildDialog(const DialogTemplate &t, DLGPROC proc);
// Has the backend make the dialog's window, then sends WM_INITDIALOG and sets
// the first focus. False (and the dialog destroyed) when it cannot be shown.
bool StartDialog(HWND dialog, LPARAM param);
// Runs a started dialog until it ends, destroys it and gives its result.
INT_PTR RunDialog(HWND dialog);

} // namespace layer
