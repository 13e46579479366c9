// What a screen reader is told about the layer's windows: the role, name and
// states of a dialog, each control and each row of a list, read from the
// window records. A backend hands these to the desktop's accessibility
// interfaces; the tests read them without any.
//
// Windows gives these through its own accessibility for every dialog; the
// rules below are those it documents for standard controls.
#pragma once

#include <string>
#include <vector>

#include "window_records.h"

namespace layer {

enum class AccessibleRole { Dialog, Alert, PushButton, Label, Icon, Text, List, ListItem };

struct AccessibleStates {
    bool enabled = false;    // takes input (a control of an ended dialog does not)
    bool visible = false;    // WS_VISIBLE
    bool focusable = false;  // could hold the dialog's focus
    bool focused = false;    // holds it
    bool selectable = false; // a list row
    bool selected = false;   // the list's selected row
    bool isDefault = false;  // the push button Enter presses
    bool editable = false;   // an edit box's text
    bool active = false;     // the dialog that takes input now
    bool modal = false;      // a dialog: every dialog of the layer is modal
};

struct Accessible {
    AccessibleRole role = AccessibleRole::Label;
    std::string name; // ANSI, as shown: a button's caption without its mnemonic marks
    AccessibleStates states;
};

// A dialog or a control of a live dialog.
Accessible AccessibleOf(HWND window);
// Row `row` of a list box, named by its text.
Accessible AccessibleOfRow(HWND list, int row);
// The controls of a dialog a screen reader sees: the visible ones, in the
// template's order.
std::vector<HWND> AccessibleChildren(HWND dialog);
// The name of a control without a caption of its own (an edit box, a list):
// the text of the static control right before it in the template's order,
// or nothing when the control before it is not a text static.
std::string LabelOf(HWND control);

} // namespace layer
