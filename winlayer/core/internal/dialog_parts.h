// Inside the dialog manager: what its files share (dialog_life.cpp,
// dialog_focus.cpp, dialog_keys.cpp, edit_box.cpp, list_box.cpp,
// window_functions.cpp, message_box.cpp).
//
// Where Windows documents a behaviour the editor relies on, the core does the
// same; where it documents none, the core does what Wine does. It is never
// kinder than those, so that a test here fails where the Windows program
// would. Each such rule is kept in one place, with a comment.
#pragma once

#include <string>

#include "dialog_template.h"
#include "layer_backend.h"
#include "layer_input.h"
#include "window_records.h"

namespace layer {

// The steps of a modal dialog, shared by DialogBoxParamA, MessageBoxA and the
// save form.

// The windows of a dialog from its template, not yet shown, owned by `owner`
// if that is a live window (a backend shows it over its owner, modal to it);
// null when a control's class is unknown.
HWND BuildDialog(const DialogTemplate &t, DLGPROC proc, HWND owner);
// Has the backend make the dialog's window, then sends WM_INITDIALOG and sets
// the first focus. False (and the dialog destroyed) when it cannot be shown.
bool StartDialog(HWND dialog, LPARAM param);
// Runs a started dialog until it ends, destroys it and gives its result.
INT_PTR RunDialog(HWND dialog);
// A visible child control of a template the core lays out itself (a message
// box, the save form), placed in dialog units.
ControlTemplate TemplateControl(const char *className, int id, std::string text, DWORD style, int x, int y, int cx,
                                int cy);

} // namespace layer

namespace layer::core {

// Tells the backend, if there is one, that something of window changed.
void Notify(HWND__ *window, Change what);
// The newest dialog that exists; null for none.
HWND__ *NewestDialog();
// Whether user input may reach the dialog: it is the newest one that has not
// ended, and no file dialog runs over it. A dialog under a message box,
// another dialog or a file dialog (with the boxes that refuse its names)
// takes no input from any source, as Windows disables the owner of a modal
// window.
bool TakesInput(const HWND__ *dialog);
// Marks a file dialog as running over the newest dialog, or, with false, the
// last one marked as done.
void FileDialogRunning(bool running);

bool IsPushButton(const HWND__ *window);
// Lets a push button held down with Space come back up without pressing it.
void Unpush(HWND__ *button);

// Moves only the focus (see dialog_focus.cpp).
void SetFocusTo(HWND__ *dialog, HWND__ *control);
// A focus move by the user or by WM_NEXTDLGCTL, which also sets the default
// push button.
void MoveFocus(HWND__ *dialog, HWND__ *control);
// The control that user input on window goes to, or null.
HWND__ *InputControl(HWND window);
// Sends the dialog WM_COMMAND for control id with notification code.
void SendCommand(HWND__ *dialog, int id, int code, HWND__ *from);
// WM_NEXTDLGCTL, when the dialog procedure leaves it to the dialog manager.
void NextDialogControl(HWND__ *dialog, WPARAM wParam, LPARAM lParam);

// The LB_* messages of a list box.
LRESULT ListMessage(HWND__ *list, UINT message, WPARAM wParam, LPARAM lParam);
// A navigation key on a focused list box.
void ListKey(HWND__ *list, Key key);
// A character typed on a focused list box: the type-ahead.
void ListChar(HWND__ *list, char ansi);
// Shows a list's rows again once painting is switched back on (WM_SETREDRAW).
void ListRedrawOn(HWND__ *list);

} // namespace layer::core
