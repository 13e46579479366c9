// The layer's dialog manager, seen from its backends.
//
// The core owns every behaviour of the dialog and its controls: windows built
// from the template, messages, enabled state, list rows and selection, focus,
// the tab order and the dialog keys. A backend only shows this state and turns
// real input into the User* calls below; it never changes a window directly.
#pragma once

#include <string>
#include <vector>

#include "dialog_template.h"
#include "win_types.h"

enum class ControlKind { Dialog, Static, Button, Edit, ListBox };

// A window of the layer: the dialog or one of its controls. HWND points here.
struct HWND__ {
    ControlKind kind = ControlKind::Static;
    HWND__ *parent = nullptr; // the dialog, for a control
    int id = 0;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string text;                 // ANSI; the title for the dialog
    bool enabled = true;
    void *backendData = nullptr;      // the backend's widget, if any

    // List box
    std::vector<std::string> rows;
    int curSel = -1;
    int topIndex = 0;
    int pageRows = 1;        // rows that fit in the box; set by the backend
    bool redraw = true;      // painting on (WM_SETREDRAW)
    bool rowsChanged = false; // rows changed while painting was off

    // Edit box
    int limit = 0x7FFF; // the most characters typing may leave in the box

    // Dialog
    DLGPROC proc = nullptr;
    std::vector<HWND__ *> controls; // template order
    HWND__ *focus = nullptr;
    HWND__ *defButton = nullptr; // the push button Enter presses while it has the focus
    int defId = 0;               // the template's default push button; 0 for none
    bool ended = false;
    INT_PTR result = 0;
    int fontPoints = 0;
    std::string fontName;
};

namespace layer {

enum class Change { Text, Enabled, Rows, Selection, Focus };

enum class Key { Tab, Enter, Escape, Space, Up, Down, PageUp, PageDown, Home, End };

// What the common file dialog asks of a backend, already read from the caller's
// OPENFILENAMEA.
struct FileRequest {
    HWND owner = nullptr;
    std::vector<std::pair<std::string, std::string>> filters; // (text, pattern)
    int filterIndex = 0;          // 0-based index into filters
    std::string initialName;      // the buffer's text on entry
    std::string defaultExtension; // without the dot; may be empty
    bool fileMustExist = false;
    size_t maxPath = 0;           // longest path the caller can take, without the zero
};

class Backend {
public:
    virtual ~Backend() = default;
    // The dialog's windows exist; make its widgets, still hidden. False when
    // the dialog cannot be shown at all (then DialogBoxParamA gives -1).
    virtual bool Create(HWND dialog) = 0;
    // Show the dialog and feed input to the core until dialog->ended.
    virtual void RunModal(HWND dialog) = 0;
    virtual void Destroy(HWND dialog) = 0;
    // Something of a window changed; show it. The dialog's Text is its title.
    virtual void Changed(HWND window, Change what) = 0;
    // A modal message box; answers IDOK, IDYES or IDNO.
    virtual int MessageBox(HWND owner, const std::string &text, const std::string &caption,
                           UINT type) = 0;
    // A modal file chooser; true with a path the core accepts (see
    // CheckChosenFile), false when the user cancels.
    virtual bool ChooseFile(const FileRequest &request, std::string &path) = 0;
};

// The backend that DialogBoxParamA, MessageBoxA and GetSaveFileNameA use.
void SetBackend(Backend *backend);
Backend *CurrentBackend();

// Builds the dialog from template `templateId`, sends WM_INITDIALOG and sets
// the first focus, without running a loop. Null when it cannot be created.
HWND OpenDialog(int templateId, DLGPROC proc, LPARAM param);
// Destroys a dialog made by OpenDialog.
void CloseDialog(HWND dialog);

// Whether a window handle names a live window of the layer.
HWND__ *LiveWindow(HWND window);

// Input from a backend. Each does nothing on a disabled control, and keys do
// nothing while a disabled control holds the focus.
void UserClick(HWND control);                  // a push button pressed
void UserFocus(HWND control);                  // a control clicked
void UserKey(HWND dialog, Key key, bool shift); // a key the dialog manager handles
void UserSelectRow(HWND list, int row);        // a row clicked in a list
bool UserEditText(HWND edit, const std::string &text); // the box's text after an edit
void UserClose(HWND dialog);                   // the close box or Alt+F4; works in any state
void UserScroll(HWND list, int topIndex);      // a list scrolled by its bar or the wheel

// The tab order: enabled, visible WS_TABSTOP controls in template order.
HWND NextTabStop(HWND dialog, HWND from, bool backwards);

// Pixel size of a dialog unit rectangle, from the font's average character
// width and height (the dialog base units).
struct PixelRect { int x, y, cx, cy; };
PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, int baseX, int baseY);

// Whether a chosen name satisfies the request: on success `path` is the name
// with the default extension added where it had none. On failure `reason` is
// a short text for the chooser to show.
bool CheckChosenFile(const FileRequest &request, std::string &path, std::string &reason);

} // namespace layer
