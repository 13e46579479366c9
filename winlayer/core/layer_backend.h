// The backend interface: what the core asks of a backend (make, show, run and
// destroy a dialog's window, draw a change, measure a text, run the native
// file chooser), and the calls a backend makes to open and close dialogs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "window_records.h"

namespace layer {

// What changed of a window. Enabled: its own flag, or whether its dialog takes
// input (a file dialog came or went over it).
enum class Change { Text, Enabled, Rows, Selection, Focus, Pushed };

// What the common file dialog asks of a backend, read from the caller's
// OPENFILENAMEA.
struct FileRequest {
    HWND owner = nullptr;
    std::vector<std::pair<std::string, std::string>> filters; // (text, pattern), ANSI
    int filterIndex = 0;                                      // 0-based index into filters
    std::string initialName;                                  // the name the chooser starts with, UTF-8
    std::string defaultExtension;                             // without the dot; may be empty
    bool fileMustExist = false;
    size_t maxPath = 0; // longest path the caller can take, without the zero
};

// One answer of the chooser, unchecked: the core decides whether it stands.
struct FileAnswer {
    std::string name;    // as the user typed or picked it, UTF-8
    int filterIndex = 0; // the filter shown when the user answered
};

// A size in dialog units.
struct UnitSize {
    int cx = 0, cy = 0;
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
    // Whole rows of the dialog font that a list box made by Create shows.
    virtual int RowsInView(HWND list) = 0;
    // The size an ANSI text takes in a static control of the dialog font,
    // lines split at line feeds, tabs at every eighth average character.
    virtual UnitSize TextSize(const std::string &ansi) = 0;
    // Asks the user for one file name; false when the user cancels.
    virtual bool ChooseFile(const FileRequest &request, FileAnswer *answer) = 0;
};

// The layer's own save form, a dialog of the core, for a backend with no
// chooser of its own: asks as ChooseFile does, one answer, unchecked.
// Its controls: the name box, the folder's list, the filter's text and the
// folder shown, with the identifiers of Windows' own form.
bool ChooseFileInForm(const FileRequest &request, FileAnswer *answer);
constexpr int kFormNameId = 1152, kFormListId = 1120, kFormTypeId = 1136, kFormFolderId = 1088;

// The backend that DialogBoxParamA, MessageBoxA and GetSaveFileNameA use.
void SetBackend(Backend *backend);
Backend *CurrentBackend();

// Builds the dialog from template `templateId`, shown over `owner` if it has
// one, sends WM_INITDIALOG and sets the first focus, without running a loop.
// Null when it cannot be created.
HWND OpenDialog(int templateId, DLGPROC proc, LPARAM param, HWND owner = nullptr);
// Destroys a dialog made by OpenDialog.
void CloseDialog(HWND dialog);

// Pixel size of a dialog unit rectangle, from the font's average character
// width and height (the dialog base units).
struct PixelRect {
    int x, y, cx, cy;
};
PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, int baseX, int baseY);

} // namespace layer
