// The windows of the layer: the data the core keeps for a dialog and each of
// its controls. The core alone changes it (but for backendData); a backend
// reads it to draw.
#pragma once

#include <string>
#include <vector>

#include "win_types.h"

enum class ControlKind { Dialog, Static, Button, Edit, ListBox };

// The picture an icon static shows (a message box's icon).
enum class IconKind { NoIcon, Error, Question, Warning, Information };

// A window of the layer: the dialog or one of its controls. HWND points here.
struct HWND__ {
    ControlKind kind = ControlKind::Static;
    HWND__ *parent = nullptr; // the dialog, for a control
    int id = 0;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string text;                 // ANSI; the title for the dialog
    bool enabled = true;
    void *backendData = nullptr; // the backend's widget: the one field a backend writes

    // Static
    IconKind icon = IconKind::NoIcon; // an icon instead of the text

    // Button
    bool pushed = false; // Space is held down on it: drawn pushed until released

    // List box
    std::vector<std::string> rows;
    int curSel = -1;
    int topIndex = 0;
    int pageRows = 1;         // whole rows that fit in the box, as the backend measures them
    bool redraw = true;       // painting on (WM_SETREDRAW)
    bool rowsChanged = false; // rows changed while painting was off

    // Edit box
    int limit = 0x7FFF; // the most characters typing may leave in the box

    // Dialog
    DLGPROC proc = nullptr;
    HWND__ *owner = nullptr;        // the window it is shown over, if any
    std::vector<HWND__ *> controls; // template order
    HWND__ *focus = nullptr;
    HWND__ *defButton = nullptr; // the push button Enter presses while it has the focus
    int defId = 0;               // the template's default push button; 0 for none
    bool ended = false;
    INT_PTR result = 0;
    int fontPoints = 0;
    std::string fontName;
    bool messageBox = false; // made by MessageBoxA
    UINT messageBoxType = 0; // its MB_* flags
};

namespace layer {

// The identifier of a message box's text static.
constexpr int kMessageBoxTextId = 0xFFFF;

// A button's caption as shown: an '&' marks the next character as the
// mnemonic, drawn underlined, and "&&" stands for one '&'.
struct Caption {
    std::string text;   // without the marks
    int underline = -1; // the byte of text drawn underlined; -1 for none
};
Caption CaptionOf(const std::string &text);

// Whether a window handle names a live window of the layer.
HWND__ *LiveWindow(HWND window);

// Whether the control holds its dialog's focus.
inline bool HasFocus(const HWND__ *control)
{
    return control->parent && control->parent->focus == control;
}

// The tab order: enabled, visible WS_TABSTOP controls in template order.
HWND NextTabStop(HWND dialog, HWND from, bool backwards);

// The next (or previous) enabled, visible control of the group that `from`
// belongs to, wrapping within the group; `from` itself when there is none. A
// group begins at a WS_GROUP control and runs up to the next one.
HWND NextGroupItem(HWND dialog, HWND from, bool backwards);

} // namespace layer
