// The windows that exist and the life of a dialog: built from its template,
// shown by the backend, run, and destroyed.
#include "backend_api.h"
#include "dialog_parts.h"
#include "layer_assert.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

#include "win_functions.h"

namespace {

// Set by SetBackend and null until then; Notify does nothing while it is null.
layer::Backend *gBackend = nullptr;
// Kept in creation order, with each dialog before its controls, so the newest dialog is found from
// the end; LiveWindow rejects any handle not listed here.
std::vector<HWND__ *> gLive; // every window that exists, to check handles

// Class names match whatever their case; any other class gives false, and BuildDialog then refuses
// the whole template.
bool KindOfClass(const std::string &className, ControlKind *kind)
{
    static const struct {
        const char *name;
        ControlKind kind;
    } classes[] = {
        {"Button", ControlKind::Button},
        {"Edit", ControlKind::Edit},
        {"Static", ControlKind::Static},
        {"ListBox", ControlKind::ListBox},
    };
    for (const auto &c : classes) {
        if (strcasecmp(className.c_str(), c.name) == 0) {
            *kind = c.kind;
            return true;
        }
    }
    return false;
}

} // namespace

namespace layer::core {

void Notify(HWND__ *window, Change what)
{
    if (gBackend)
        gBackend->Changed(window, what);
}

// Gives ended dialogs too, since a dialog stays listed until CloseDialog.
HWND__ *NewestDialog()
{
    for (auto it = gLive.rbegin(); it != gLive.rend(); ++it)
        if ((*it)->kind == ControlKind::Dialog)
            return *it;
    return nullptr;
}

namespace {

// The dialogs that file dialogs run over, oldest first.
std::vector<HWND__ *> gUnderFileDialogs;

} // namespace

// Only the newest dialog that has not ended takes input, and none that a file dialog runs over; an
// ended box passes input to the dialog below it at once.
bool TakesInput(const HWND__ *dialog)
{
    if (!dialog || dialog->kind != ControlKind::Dialog || dialog->ended ||
        std::find(gUnderFileDialogs.begin(), gUnderFileDialogs.end(), dialog) != gUnderFileDialogs.end())
        return false;
    // A box that has ended gives the input back before its windows go.
    for (auto it = gLive.rbegin(); it != gLive.rend(); ++it)
        if ((*it)->kind == ControlKind::Dialog && !(*it)->ended)
            return *it == dialog;
    return false;
}

// Calls must pair, true then false, as the Running guard in GetSaveFileNameA does; a null dialog
// is pushed too, so each pop matches its push.
void FileDialogRunning(bool running)
{
    HWND__ *dialog = nullptr;
    if (running) {
        dialog = NewestDialog();
        gUnderFileDialogs.push_back(dialog);
    } else if (!gUnderFileDialogs.empty()) {
        // The popped dialog may have been destroyed meanwhile, so it is notified only while it is
        // still live.
        dialog = gUnderFileDialogs.back();
        gUnderFileDialogs.pop_back();
    }
    // The dialog under the file dialog, and its controls, take input or not.
    if (dialog && std::find(gLive.begin(), gLive.end(), dialog) != gLive.end()) {
        Notify(dialog, Change::Enabled);
        for (HWND__ *control : dialog->controls)
            Notify(control, Change::Enabled);
    }
}

} // namespace layer::core

namespace layer {

void SetBackend(Backend *backend)
{
    gBackend = backend;
}

Backend *CurrentBackend()
{
    return gBackend;
}

// Searches the live list, so the handle of a destroyed window gives null.
HWND__ *LiveWindow(HWND window)
{
    if (!window)
        return nullptr;
    return std::find(gLive.begin(), gLive.end(), window) != gLive.end() ? window : nullptr;
}

ControlTemplate TemplateControl(const char *className, int id, std::string text, DWORD style, int x, int y, int cx,
                                int cy)
{
    ControlTemplate c;
    c.className = className;
    c.id = id;
    c.text = std::move(text);
    // WS_CHILD and WS_VISIBLE are always added to the given style.
    c.style = WS_CHILD | WS_VISIBLE | style;
    c.x = x, c.y = y, c.cx = cx, c.cy = cy;
    return c;
}

HWND BuildDialog(const DialogTemplate &t, DLGPROC proc, HWND owner)
{
    auto *dialog = new HWND__;
    dialog->kind = ControlKind::Dialog;
    dialog->owner = LiveWindow(owner);
    dialog->id = t.id;
    dialog->style = t.style;
    dialog->x = t.x, dialog->y = t.y, dialog->cx = t.cx, dialog->cy = t.cy;
    dialog->text = t.caption;
    dialog->proc = proc;
    dialog->fontPoints = t.fontPoints;
    dialog->fontName = t.fontName;
    // The dialog is listed before its controls, so CloseDialog on an unknown class finds it and
    // frees the controls built so far.
    gLive.push_back(dialog);
    for (const auto &c : t.controls) {
        ControlKind kind;
        if (!KindOfClass(c.className, &kind)) {
            fprintf(stderr, "dialog template %d: unknown control class \"%s\"\n", t.id, c.className.c_str());
            CloseDialog(dialog);
            return nullptr;
        }
        auto *w = new HWND__;
        w->kind = kind;
        w->parent = dialog;
        w->id = c.id;
        w->style = c.style;
        w->x = c.x, w->y = c.y, w->cx = c.cx, w->cy = c.cy;
        w->text = c.text;
        w->enabled = !(c.style & WS_DISABLED);
        // The low four style bits give the button type; the first default push button becomes the
        // template's default button.
        if (kind == ControlKind::Button && (c.style & 0xF) == BS_DEFPUSHBUTTON && !dialog->defId) {
            dialog->defId = c.id;
            dialog->defButton = w;
        }
        dialog->controls.push_back(w);
        gLive.push_back(w);
    }
    return dialog;
}

bool StartDialog(HWND dialog, LPARAM param)
{
    // If the backend cannot create the window, the dialog is destroyed and the caller must not use
    // the handle.
    if (!gBackend->Create(dialog)) {
        CloseDialog(dialog);
        return false;
    }
    // At least one row per page, even when the backend reports none in view.
    for (HWND__ *c : dialog->controls)
        if (c->kind == ControlKind::ListBox)
            c->pageRows = std::max(1, gBackend->RowsInView(c));
    // TRUE asks for the focus on the first tab stop, found again after the
    // procedure may have disabled some; FALSE leaves the focus to the procedure.
    HWND first = NextTabStop(dialog, nullptr, false);
    // The focus is set only while the dialog still exists after WM_INITDIALOG.
    if (dialog->proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && LiveWindow(dialog))
        core::SetFocusTo(dialog, NextTabStop(dialog, nullptr, false));
    return true;
}

INT_PTR RunDialog(HWND dialog)
{
    // A procedure that called EndDialog during WM_INITDIALOG ends the dialog before it runs.
    if (!dialog->ended)
        gBackend->RunModal(dialog);
    INT_PTR result = dialog->result;
    CloseDialog(dialog);
    return result;
}

// Gives null with no backend, no procedure, a template missing from the embedded resources, or a
// failed build or start.
HWND OpenDialog(int templateId, DLGPROC proc, LPARAM param, HWND owner)
{
    LAYER_ASSERT(gBackend, "no backend: call layer::SetBackend before opening dialog %d", templateId);
    LAYER_ASSERT(proc, "dialog %d opened without a dialog procedure, which the layer's dialogs need", templateId);
    if (!gBackend || !proc)
        return nullptr;
    DialogTemplate t;
    std::string error;
    if (!LoadEmbeddedDialogTemplate(templateId, &t, &error)) {
        LAYER_ASSERT(false, "dialog template %d is not in the embedded editor.rc: %s", templateId, error.c_str());
        fprintf(stderr, "dialog template %d: %s\n", templateId, error.c_str());
        return nullptr;
    }
    HWND dialog = BuildDialog(t, proc, owner);
    return dialog && StartDialog(dialog, param) ? dialog : nullptr;
}

void CloseDialog(HWND dialog)
{
    HWND__ *d = LiveWindow(dialog);
    if (!d || d->kind != ControlKind::Dialog)
        return;
    // The backend is told first, while the records are still valid, and the controls are freed
    // before their dialog.
    if (gBackend)
        gBackend->Destroy(d);
    for (HWND__ *c : d->controls) {
        gLive.erase(std::remove(gLive.begin(), gLive.end(), c), gLive.end());
        delete c;
    }
    gLive.erase(std::remove(gLive.begin(), gLive.end(), d), gLive.end());
    delete d;
}

PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, int baseX, int baseY)
{
    // The product is taken in long long, then rounded half away from zero: x 10 with baseX 7 gives
    // (70+2)/4 = 18, and -39/8 gives -5.
    auto mul = [](int v, int num, int den) {
        long long p = static_cast<long long>(v) * num;
        return static_cast<int>((p >= 0 ? p + den / 2 : p - den / 2) / den);
    };
    return {mul(x, baseX, 4), mul(y, baseY, 8), mul(cx, baseX, 4), mul(cy, baseY, 8)};
}

} // namespace layer

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam)
{
    // The template name is a MAKEINTRESOURCEA number; zero or anything above 0xFFFF gives -1.
    uintptr_t id = reinterpret_cast<uintptr_t>(templateName);
    LAYER_ASSERT(id != 0 && id <= 0xFFFF, "DialogBoxParamA: the layer's templates are numbered (MAKEINTRESOURCEA), "
                                          "not named");
    if (id == 0 || id > 0xFFFF) // only numbered templates exist here
        return -1;
    // A backend shows the dialog over its owner, modal to it, and gives the
    // owner the keyboard back when it ends, as for a message box.
    HWND dialog = layer::OpenDialog(static_cast<int>(id), dialogProc, initParam, owner);
    return dialog ? layer::RunDialog(dialog) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    HWND__ *d = layer::LiveWindow(dialog);
    if (!d || d->kind != ControlKind::Dialog)
        return FALSE;
    // This only marks the dialog ended; RunDialog destroys it once RunModal returns, and
    // TakesInput sees the mark at once.
    d->ended = true;
    d->result = result;
    return TRUE;
}
