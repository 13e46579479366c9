// What a screen reader hears of the controls as they change (text, caret,
// selection, rows, names, whether they take input), for the backend's
// accessibility (accessibility.cpp), which tells the dialogs' own life.
#pragma once

#include <atk/atk.h>

#include "backend_api.h"

namespace fltkwin {

// An event was sent: the bridge's loop must run to pass it on.
void Emitted();
// A state of the object changed, when there is one.
void TellState(AtkObject *object, AtkStateType state, bool on);

// The control's text, as one removal and one insertion, while it has the
// keyboard.
void TellText(HWND control);
void TellName(HWND window);
// Whether the window takes input, when that changed since last told.
void TellEnabled(HWND window);
// Every shown dialog and its controls, after a box came or went over one of
// them. A file dialog's coming and going the core tells control by control.
void TellWhoTakesInput();
// A list's rows were filled anew.
void TellRowsChanged(HWND list);

// A list's selection or a window's name, told once the input at hand is
// handled; TellPending tells at once what waits.
void TellSelectionLater(HWND list);
void TellNameLater(HWND window);
void TellPending(void * = nullptr);

// The user worked an edit box: its text, caret and selection, where they
// moved since last told.
void TellEditWorked(HWND edit);

// What a dialog's controls show when it comes, and forgetting them when it
// goes.
void ControlsShown(HWND dialog);
void ControlsGone(HWND dialog);

} // namespace fltkwin
