// The desktop backend's accessible objects: ATK objects over the core's
// windows, for the accessibility bridge. Each reads its role, name and states
// from the core (accessible.h) when asked; none keeps a copy.
#pragma once

#include <atk/atk.h>

#include <string>
#include <vector>

#include "backend_api.h"

namespace fltkwin {

// One object: a dialog, a control, a list's row, or the application (the
// root: no window).
struct LexAccessible {
    AtkObject parent;
    HWND window; // the dialog or control; the list, for a row
    int row;     // -1 but for a row
    gboolean gone;
    gchar *name; // what get_name last gave
};

inline LexAccessible *Lex(AtkObject *object)
{
    return reinterpret_cast<LexAccessible *>(object);
}

// The application, the root of the tree.
AtkObject *AccessibleRoot();
// The object of a dialog or control, made on first ask and kept until its
// dialog goes; borrowed.
AtkObject *AccessibleFor(HWND window);
// A list's row, made on first ask and kept until the rows change; borrowed.
AtkObject *AccessibleRowFor(HWND list, int row);
// The object made for a window or a row, or null; borrowed.
AtkObject *ExistingAccessible(HWND window);
AtkObject *ExistingRow(HWND list, int row);
// The dialogs on the screen, oldest first: the root's children.
std::vector<HWND> &ShownDialogs();
// Whether the keyboard is with a window not of ours (another program, the
// file chooser): then no dialog is active.
bool KeyboardElsewhere();
void SetKeyboardElsewhere(bool elsewhere);
// The dialog and its controls are about to go: their objects turn defunct.
void ForgetDialog(HWND dialog);
// The list's rows changed: the row objects turn defunct.
void ForgetRows(HWND list);

// The text a control shows, in UTF-8: an edit box's or a static's.
std::string ShownText(HWND control);
// The window behind an object, or null when it is gone (or the root).
HWND WindowOf(AtkObject *object);

// The object types: by kind of window; a row's (and the root's) plain.
GType AccessibleTypeFor(HWND window);
GType AccessibleRowType();

// The AtkObject functions every type has: name, role, states and the place
// in the tree.
void InitObject(gpointer klass);
// The interfaces beyond AtkObject, by kind of control.
void InitComponent(gpointer iface, gpointer);
void InitText(gpointer iface, gpointer);
void InitAction(gpointer iface, gpointer);
void InitSelection(gpointer iface, gpointer);
void InitTable(gpointer iface, gpointer);

} // namespace fltkwin
