// The dialog manager and the standard controls the editor uses: the dialog
// built from its template, messages, enabled state, list rows and selection,
// focus and the dialog keys.
//
// Where Windows documents a behaviour the editor relies on, the core does the
// same; where it documents none, the core does what Wine does. It is never
// kinder than those, so that a test here fails where the Windows program
// would. Each such rule is kept in one place below, with a comment.
#include "dialog_manager.h"
#include "dialog_core.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "win_functions.h"

namespace {

layer::Backend *g_backend = nullptr;
std::vector<HWND__ *> g_live; // every window that exists, to check handles

bool KindOfClass(const std::string &className, ControlKind &kind)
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
            kind = c.kind;
            return true;
        }
    }
    return false;
}

void Notify(HWND__ *window, layer::Change what)
{
    if (g_backend)
        g_backend->Changed(window, what);
}

// List contents and selection are shown only while painting is on; what
// changes meanwhile is shown once when it is switched back on.
void ListChanged(HWND__ *list, layer::Change what)
{
    if (list->redraw)
        Notify(list, what);
    else
        list->rowsChanged = true;
}

void ScrollIntoView(HWND__ *list)
{
    if (list->curSel < 0)
        return;
    int page = std::max(1, list->pageRows);
    if (list->curSel < list->topIndex)
        list->topIndex = list->curSel;
    else if (list->curSel >= list->topIndex + page)
        list->topIndex = list->curSel - page + 1;
}

bool IsPushButton(const HWND__ *w)
{
    DWORD type = w->style & 0xF;
    return w->kind == ControlKind::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// Only moves the focus. The one move made this way is the first focus that a
// TRUE answer to WM_INITDIALOG asks for, which leaves the default push button
// as it was (as Wine does; Windows documents nothing about it).
void SetFocusTo(HWND__ *dialog, HWND__ *control)
{
    if (dialog->focus == control)
        return;
    dialog->focus = control;
    Notify(dialog, layer::Change::Focus);
}

// A focus move by the user or by WM_NEXTDLGCTL: as on Windows, a push button
// that gets the focus becomes the default push button, and when the focus goes
// to any other control the template's default push button (if any) is the
// default again.
void MoveFocus(HWND__ *dialog, HWND__ *control)
{
    HWND__ *def = nullptr;
    if (control && IsPushButton(control))
        def = control;
    else if (HWND__ *original = dialog->defId ? GetDlgItem(dialog, dialog->defId) : nullptr;
             original && IsPushButton(original))
        def = original;
    bool defaultChanged = def != dialog->defButton;
    dialog->defButton = def;
    if (dialog->focus != control)
        SetFocusTo(dialog, control);
    else if (defaultChanged)
        Notify(dialog, layer::Change::Focus);
}

// Input goes only to enabled controls of a dialog that is still running.
HWND__ *InputControl(HWND window)
{
    HWND__ *w = layer::LiveWindow(window);
    if (!w || w->kind == ControlKind::Dialog || !w->enabled || !w->parent || w->parent->ended)
        return nullptr;
    return w;
}

void SendCommand(HWND__ *dialog, int id, int code, HWND__ *from)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(from));
}

void SelectByUser(HWND__ *list, int row)
{
    list->curSel = row;
    ScrollIntoView(list);
    ListChanged(list, layer::Change::Selection);
    SendCommand(list->parent, list->id, LBN_SELCHANGE, list);
}

// The row a navigation key moves the selection to, or -1 for none.
int RowForKey(const HWND__ *list, layer::Key key)
{
    int last = static_cast<int>(list->rows.size()) - 1;
    if (last < 0)
        return -1;
    int cur = list->curSel;
    int step = std::max(1, list->pageRows - 1);
    int row = cur;
    switch (key) {
    case layer::Key::Up:
    case layer::Key::Left:
        row = cur < 0 ? 0 : cur - 1;
        break; // one column: Left and Right are Up and Down
    case layer::Key::Down:
    case layer::Key::Right:
        row = cur < 0 ? 0 : cur + 1;
        break;
    case layer::Key::PageUp:
        row = cur < 0 ? 0 : cur - step;
        break;
    case layer::Key::PageDown:
        row = cur < 0 ? std::min(step, last) : cur + step;
        break;
    case layer::Key::Home:
        row = 0;
        break;
    case layer::Key::End:
        row = last;
        break;
    default:
        return -1;
    }
    return std::clamp(row, 0, last);
}

LRESULT CopyText(const std::string &text, WPARAM size, LPARAM buffer)
{
    char *out = reinterpret_cast<char *>(buffer);
    if (!out || size == 0)
        return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT ListMessage(HWND__ *list, UINT message, WPARAM wParam, LPARAM lParam)
{
    int count = static_cast<int>(list->rows.size());
    int index = static_cast<int>(wParam);
    switch (message) {
    case LB_ADDSTRING:
        list->rows.emplace_back(lParam ? reinterpret_cast<const char *>(lParam) : "");
        ListChanged(list, layer::Change::Rows);
        return count;
    case LB_RESETCONTENT:
        list->rows.clear();
        list->curSel = -1;
        list->topIndex = 0;
        ListChanged(list, layer::Change::Rows);
        return TRUE;
    case LB_SETCURSEL:
        if (index < -1 || index >= count)
            return LB_ERR;
        list->curSel = index;
        ScrollIntoView(list);
        ListChanged(list, layer::Change::Selection);
        return index < 0 ? LB_ERR : index;
    case LB_GETCURSEL:
        return list->curSel < 0 ? LB_ERR : list->curSel;
    case LB_GETCOUNT:
        return count;
    case LB_GETTOPINDEX:
        return list->topIndex;
    case LB_GETTEXTLEN:
        return index >= 0 && index < count ? static_cast<LRESULT>(list->rows[index].size()) : LB_ERR;
    case LB_GETTEXT:
        if (index < 0 || index >= count || !lParam)
            return LB_ERR;
        memcpy(reinterpret_cast<char *>(lParam), list->rows[index].c_str(), list->rows[index].size() + 1);
        return static_cast<LRESULT>(list->rows[index].size());
    default:
        return 0;
    }
}

// WM_NEXTDLGCTL: with a nonzero low word of lParam, wParam is the control to
// focus; otherwise wParam chooses the previous (nonzero) or the next tab stop.
void NextDialogControl(HWND__ *dialog, WPARAM wParam, LPARAM lParam)
{
    HWND__ *target = nullptr;
    if (LOWORD(lParam)) {
        target = layer::LiveWindow(reinterpret_cast<HWND>(wParam));
        if (!target || target->parent != dialog)
            return;
    } else {
        target = layer::NextTabStop(dialog, dialog->focus, wParam != 0);
    }
    if (target)
        MoveFocus(dialog, target);
}

} // namespace

namespace layer {

void SetBackend(Backend *backend)
{
    g_backend = backend;
}
Backend *CurrentBackend()
{
    return g_backend;
}

HWND__ *LiveWindow(HWND window)
{
    if (!window)
        return nullptr;
    return std::find(g_live.begin(), g_live.end(), window) != g_live.end() ? window : nullptr;
}

HWND BuildDialog(const DialogTemplate &t, DLGPROC proc)
{
    auto *dialog = new HWND__;
    dialog->kind = ControlKind::Dialog;
    dialog->id = t.id;
    dialog->style = t.style;
    dialog->x = t.x, dialog->y = t.y, dialog->cx = t.cx, dialog->cy = t.cy;
    dialog->text = t.caption;
    dialog->proc = proc;
    dialog->fontPoints = t.fontPoints;
    dialog->fontName = t.fontName;
    g_live.push_back(dialog);
    for (const auto &c : t.controls) {
        ControlKind kind;
        if (!KindOfClass(c.className, kind)) {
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
        if (kind == ControlKind::Button && (c.style & 0xF) == BS_DEFPUSHBUTTON && !dialog->defId) {
            dialog->defId = c.id;
            dialog->defButton = w;
        }
        dialog->controls.push_back(w);
        g_live.push_back(w);
    }
    return dialog;
}

bool StartDialog(HWND dialog, LPARAM param)
{
    if (!g_backend->Create(dialog)) {
        CloseDialog(dialog);
        return false;
    }
    for (HWND__ *c : dialog->controls)
        if (c->kind == ControlKind::ListBox)
            c->pageRows = std::max(1, g_backend->RowsInView(c));
    // TRUE asks for the focus on the first tab stop, found again after the
    // procedure may have disabled some; FALSE leaves the focus to the procedure.
    HWND first = NextTabStop(dialog, nullptr, false);
    if (dialog->proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && LiveWindow(dialog))
        SetFocusTo(dialog, NextTabStop(dialog, nullptr, false));
    return true;
}

INT_PTR RunDialog(HWND dialog)
{
    if (!dialog->ended)
        g_backend->RunModal(dialog);
    INT_PTR result = dialog->result;
    CloseDialog(dialog);
    return result;
}

HWND OpenDialog(int templateId, DLGPROC proc, LPARAM param)
{
    if (!g_backend || !proc)
        return nullptr;
    DialogTemplate t;
    std::string error;
    if (!LoadEmbeddedDialogTemplate(templateId, t, error)) {
        fprintf(stderr, "dialog template %d: %s\n", templateId, error.c_str());
        return nullptr;
    }
    HWND dialog = BuildDialog(t, proc);
    return dialog && StartDialog(dialog, param) ? dialog : nullptr;
}

void CloseDialog(HWND dialog)
{
    HWND__ *d = LiveWindow(dialog);
    if (!d || d->kind != ControlKind::Dialog)
        return;
    if (g_backend)
        g_backend->Destroy(d);
    for (HWND__ *c : d->controls) {
        g_live.erase(std::remove(g_live.begin(), g_live.end(), c), g_live.end());
        delete c;
    }
    g_live.erase(std::remove(g_live.begin(), g_live.end(), d), g_live.end());
    delete d;
}

HWND NextTabStop(HWND dialog, HWND from, bool backwards)
{
    HWND__ *d = LiveWindow(dialog);
    if (!d)
        return nullptr;
    const auto &cs = d->controls;
    int n = static_cast<int>(cs.size());
    int start = static_cast<int>(std::find(cs.begin(), cs.end(), from) - cs.begin());
    if (start == n) // no current stop: begin before the first (or after the last)
        start = backwards ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        int i = ((start + (backwards ? -step : step)) % n + n) % n;
        HWND__ *c = cs[i];
        if (c->enabled && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE))
            return c;
    }
    return nullptr;
}

HWND NextGroupItem(HWND dialog, HWND from, bool backwards)
{
    HWND__ *d = LiveWindow(dialog);
    if (!d || !from)
        return from;
    const auto &cs = d->controls;
    int n = static_cast<int>(cs.size());
    int at = static_cast<int>(std::find(cs.begin(), cs.end(), from) - cs.begin());
    if (at == n)
        return from;
    int first = at, end = at + 1;
    while (first > 0 && !(cs[first]->style & WS_GROUP))
        --first;
    while (end < n && !(cs[end]->style & WS_GROUP))
        ++end;
    int size = end - first;
    for (int step = 1; step < size; ++step) {
        int i = first + ((at - first + (backwards ? -step : step)) % size + size) % size;
        if (cs[i]->enabled && (cs[i]->style & WS_VISIBLE))
            return cs[i];
    }
    return from;
}

void UserClick(HWND control)
{
    HWND__ *c = InputControl(control);
    if (!c || c->kind != ControlKind::Button)
        return;
    MoveFocus(c->parent, c);
    SendCommand(c->parent, c->id, BN_CLICKED, c);
}

void UserFocus(HWND control)
{
    HWND__ *c = InputControl(control);
    if (c && c->kind != ControlKind::Static)
        MoveFocus(c->parent, c);
}

void UserKey(HWND dialog, Key key, bool shift)
{
    HWND__ *d = LiveWindow(dialog);
    if (!d || d->kind != ControlKind::Dialog || d->ended)
        return;
    // Keys go to the focused control, and a disabled one takes none: with the
    // focus left on a disabled control, not even Tab or Esc does anything.
    HWND__ *focus = d->focus;
    if (focus && !focus->enabled)
        return;
    switch (key) {
    case Key::Tab:
        if (HWND next = NextTabStop(d, d->focus, shift))
            MoveFocus(d, next);
        return;
    case Key::Enter: {
        // A focused push button takes Enter only while it is the default one;
        // otherwise Enter means the template's default button, else IDOK.
        if (focus && focus == d->defButton) {
            SendCommand(d, focus->id, BN_CLICKED, focus);
            return;
        }
        int id = d->defId ? d->defId : IDOK;
        SendCommand(d, id, BN_CLICKED, GetDlgItem(d, id));
        return;
    }
    case Key::Escape:
        SendCommand(d, IDCANCEL, BN_CLICKED, GetDlgItem(d, IDCANCEL));
        return;
    case Key::Space:
        if (focus && focus->kind == ControlKind::Button)
            UserClick(focus);
        return;
    default:
        break;
    }
    if (!focus)
        return;
    // A list takes its navigation keys and an edit box its arrows. On any
    // other control the arrows move the focus within its group, as the
    // Windows dialog manager does for controls that do not want them.
    if (focus->kind == ControlKind::ListBox) {
        int row = RowForKey(focus, key);
        if (row >= 0 && row != focus->curSel)
            SelectByUser(focus, row);
    } else if (focus->kind != ControlKind::Edit) {
        bool back = key == Key::Up || key == Key::Left;
        if (key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right)
            if (HWND next = NextGroupItem(d, focus, back); next != focus)
                MoveFocus(d, next);
    }
}

void UserSelectRow(HWND list, int row)
{
    HWND__ *l = InputControl(list);
    if (!l || l->kind != ControlKind::ListBox || row < 0 || row >= static_cast<int>(l->rows.size()))
        return;
    SetFocusTo(l->parent, l);
    SelectByUser(l, row);
}

bool UserEditText(HWND edit, const std::string &text)
{
    HWND__ *e = InputControl(edit);
    if (!e || e->kind != ControlKind::Edit)
        return false;
    std::string value = text.substr(0, text.find('\0'));
    // Typing may not take the text past the limit; text set by the program may.
    if (value.size() > static_cast<size_t>(e->limit) && value.size() > e->text.size())
        return false;
    e->text = std::move(value);
    SendCommand(e->parent, e->id, 0x0300 /* EN_CHANGE */, e);
    return true;
}

// The close box and Alt+F4 belong to the window frame, not to a control, so
// they work wherever the focus is.
void UserClose(HWND dialog)
{
    HWND__ *d = LiveWindow(dialog);
    if (d && d->kind == ControlKind::Dialog && !d->ended)
        SendCommand(d, IDCANCEL, BN_CLICKED, GetDlgItem(d, IDCANCEL));
}

// Scrolling moves only the view: the first row shown, kept within the rows.
void UserScroll(HWND list, int topIndex)
{
    HWND__ *l = InputControl(list);
    if (!l || l->kind != ControlKind::ListBox)
        return;
    int lastTop = std::max(0, static_cast<int>(l->rows.size()) - std::max(1, l->pageRows));
    l->topIndex = std::clamp(topIndex, 0, lastTop);
}

PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, int baseX, int baseY)
{
    auto mul = [](int v, int num, int den) {
        long long p = static_cast<long long>(v) * num;
        return static_cast<int>((p >= 0 ? p + den / 2 : p - den / 2) / den);
    };
    return {mul(x, baseX, 4), mul(y, baseY, 8), mul(cx, baseX, 4), mul(cy, baseY, 8)};
}

} // namespace layer

// ---- The interface functions ----

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND, DLGPROC dialogProc, LPARAM initParam)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(templateName);
    if (id == 0 || id > 0xFFFF) // only numbered templates exist here
        return -1;
    HWND dialog = layer::OpenDialog(static_cast<int>(id), dialogProc, initParam);
    return dialog ? layer::RunDialog(dialog) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    HWND__ *d = layer::LiveWindow(dialog);
    if (!d || d->kind != ControlKind::Dialog)
        return FALSE;
    d->ended = true;
    d->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    HWND__ *d = layer::LiveWindow(dialog);
    if (!d)
        return nullptr;
    for (HWND__ *c : d->controls)
        if (c->id == id)
            return c;
    return nullptr;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    HWND__ *w = layer::LiveWindow(window);
    if (!w)
        return FALSE;
    BOOL wasDisabled = !w->enabled;
    bool on = enable != FALSE;
    if (w->enabled != on) {
        // A disabled control keeps the focus if it has it (see UserKey).
        w->enabled = on;
        Notify(w, layer::Change::Enabled);
    }
    return wasDisabled;
}

HWND GetFocus()
{
    // The focus of the newest dialog, the one that takes input.
    for (auto it = g_live.rbegin(); it != g_live.rend(); ++it)
        if ((*it)->kind == ControlKind::Dialog)
            return (*it)->focus;
    return nullptr;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND__ *w = layer::LiveWindow(window);
    if (!w)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char *>(lParam) : "";
        Notify(w, layer::Change::Text);
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXT:
        return CopyText(w->text, wParam, lParam);
    }
    if (w->kind == ControlKind::Dialog) {
        LRESULT answer = w->proc ? w->proc(w, message, wParam, lParam) : 0;
        if (message == WM_NEXTDLGCTL && !answer && layer::LiveWindow(w))
            NextDialogControl(w, wParam, lParam);
        return answer;
    }
    if (message == WM_SETREDRAW) {
        bool on = wParam != 0;
        if (w->kind == ControlKind::ListBox && on && !w->redraw && w->rowsChanged) {
            w->redraw = true;
            w->rowsChanged = false;
            Notify(w, layer::Change::Rows);
        }
        w->redraw = on;
        return 0;
    }
    if (message == EM_LIMITTEXT && w->kind == ControlKind::Edit) {
        w->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        return 0;
    }
    if (w->kind == ControlKind::ListBox)
        return ListMessage(w, message, wParam, lParam);
    return 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

int GetWindowTextLengthA(HWND window)
{
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return 0;
    if (!layer::LiveWindow(window)) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(bufferSize), reinterpret_cast<LPARAM>(buffer)));
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize)
{
    return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), buffer, bufferSize));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    return static_cast<BOOL>(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}
