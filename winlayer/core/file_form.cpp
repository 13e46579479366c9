// The layer's own save form: a dialog of the core for a backend that has no
// file chooser of its own. It lists the folder's subfolders and the files the
// shown filter matches; a typed or picked name answers, a folder's name (typed,
// or its row with Enter) opens that folder. The answer goes back unchecked,
// like any chooser's: GetSaveFileNameA checks it and asks again.
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "codepage.h"
#include "dialog_parts.h"
#include "backend_api.h"
#include "win_functions.h"

namespace layer {

namespace {

constexpr int kNameId = kFormNameId, kListId = kFormListId, kTypeId = kFormTypeId, kFolderId = kFormFolderId;
constexpr int kNameLabelId = 1090, kTypeLabelId = 1089, kFolderLabelId = 1091;

struct FormRow {
    std::string utf8; // the name on disk
    bool folder = false;
};

// What one showing of the form works on; one form runs at a time, since the
// form takes all input while it is up.
struct Form {
    const FileRequest *request = nullptr;
    std::string folder; // UTF-8, absolute
    std::vector<FormRow> rows;
    std::string pickedAnsi, pickedUtf8; // the name a picked row put in the name box
    std::string answer;
};
Form *gForm = nullptr;

bool IsFolder(const std::string &utf8)
{
    struct stat st;
    return stat(utf8.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Windows' filter patterns: ';' between them, letters matched in either case.
bool MatchesFilter(const std::string &utf8Name, const std::string &patternsAnsi)
{
    if (patternsAnsi.empty())
        return true;
    std::string patterns = AnsiToUtf8(patternsAnsi);
    size_t start = 0;
    for (;;) {
        size_t end = patterns.find(';', start);
        std::string one = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (one == "*.*" || fnmatch(one.c_str(), utf8Name.c_str(), FNM_CASEFOLD) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// The filter shown: its text and its patterns; both empty without one.
std::pair<std::string, std::string> ShownFilter(const FileRequest &request)
{
    if (request.filterIndex < 0 || request.filterIndex >= static_cast<int>(request.filters.size()))
        return {};
    return request.filters[request.filterIndex];
}

// The parent first, then the folders, then the files, each by name in either
// case. Hidden names (a leading dot) are left out, as the desktop's choosers
// do; typing one still answers.
std::vector<FormRow> ReadFolder(const std::string &folder, const std::string &patterns, bool *readable)
{
    std::vector<FormRow> rows;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    *readable = !error;
    for (; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        bool folderRow = IsFolder(folder + "/" + name);
        if (folderRow || MatchesFilter(name, patterns))
            rows.push_back({name, folderRow});
    }
    std::sort(rows.begin(), rows.end(), [](const FormRow &a, const FormRow &b) {
        if (a.folder != b.folder)
            return a.folder;
        int c = strcasecmp(a.utf8.c_str(), b.utf8.c_str());
        return c != 0 ? c < 0 : a.utf8 < b.utf8;
    });
    if (folder != "/")
        rows.insert(rows.begin(), {"..", true});
    return rows;
}

// A folder's row reads as its name and a slash, which no file name holds.
std::string RowText(const FormRow &row)
{
    return Utf8ToAnsi(row.utf8) + (row.folder ? "/" : "");
}

std::string Normal(const std::string &utf8)
{
    std::string normal = std::filesystem::path(utf8).lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal.empty() ? "/" : normal;
}

// Shows `folder`; false, with the form as it was, when it cannot be read.
bool OpenFolder(HWND form, const std::string &folder)
{
    bool readable = false;
    std::vector<FormRow> rows = ReadFolder(folder, ShownFilter(*gForm->request).second, &readable);
    if (!readable)
        return false;
    gForm->folder = folder;
    gForm->rows = std::move(rows);
    gForm->pickedAnsi.clear();
    SetDlgItemTextA(form, kFolderId, Utf8ToAnsi(folder).c_str());
    HWND list = GetDlgItem(form, kListId);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const FormRow &row : gForm->rows)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RowText(row).c_str()));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    return true;
}

// The name box's text as a path: a row's name where the box still shows what
// picking the row put there (so names the code page cannot show still answer
// as they are on disk), else the typed text.
std::string TypedPath(HWND form)
{
    HWND__ *box = GetDlgItem(form, kNameId);
    std::string typed = box ? box->text : std::string();
    if (typed.empty())
        return {};
    std::string utf8 = !gForm->pickedAnsi.empty() && typed == gForm->pickedAnsi ? gForm->pickedUtf8 : AnsiToUtf8(typed);
    return utf8[0] == '/' ? utf8 : gForm->folder + "/" + utf8;
}

void Refuse(HWND form, const std::string &folder)
{
    std::string text = Utf8ToAnsi(folder) + "\nThis folder cannot be opened.";
    MessageBoxA(form, text.c_str(), "Save As", MB_OK | MB_ICONWARNING);
}

// Save, or Enter: a folder row with the focus on the list opens it; a typed
// folder's name opens it; any other name answers.
void Accept(HWND form)
{
    HWND__ *list = GetDlgItem(form, kListId);
    if (list && HasFocus(list) && list->curSel >= 0 && list->curSel < static_cast<int>(gForm->rows.size()) &&
        gForm->rows[list->curSel].folder) {
        std::string folder = Normal(gForm->folder + "/" + gForm->rows[list->curSel].utf8);
        if (!OpenFolder(form, folder))
            Refuse(form, folder);
        return;
    }
    std::string path = TypedPath(form);
    if (path.empty())
        return; // as Windows' form, Save with no name does nothing
    if (path.back() == '/' || IsFolder(path)) {
        std::string folder = Normal(path);
        if (OpenFolder(form, folder))
            SetDlgItemTextA(form, kNameId, "");
        else
            Refuse(form, folder);
        return;
    }
    gForm->answer = path;
    EndDialog(form, IDOK);
}

// Where the form opens and the name it starts with: the folder of the name
// given (a refused answer comes back whole), else the current folder.
void StartPlace(const FileRequest &request, std::string *folder, std::string *name)
{
    std::error_code error;
    std::string current = std::filesystem::current_path(error).string();
    if (current.empty())
        current = "/";
    std::string given = request.initialName;
    size_t slash = given.rfind('/');
    if (slash == std::string::npos) {
        *folder = current;
        *name = given;
        return;
    }
    std::string dir = given.substr(0, slash + 1);
    *folder = Normal(dir[0] == '/' ? dir : current + "/" + dir);
    *name = given.substr(slash + 1);
    if (!IsFolder(*folder)) {
        *folder = current;
        *name = given;
    }
}

INT_PTR CALLBACK FormProc(HWND form, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        std::string folder, name;
        StartPlace(*gForm->request, &folder, &name);
        if (!OpenFolder(form, folder) && !OpenFolder(form, "/")) {
            EndDialog(form, IDCANCEL);
            return TRUE;
        }
        SendDlgItemMessageA(form, kNameId, EM_LIMITTEXT, gForm->request->maxPath, 0);
        std::string nameAnsi = Utf8ToAnsi(name);
        SetDlgItemTextA(form, kNameId, nameAnsi.c_str());
        if (AnsiToUtf8(nameAnsi) != name) { // a refused name the code page cannot show
            gForm->pickedAnsi = nameAnsi;
            gForm->pickedUtf8 = name;
        }
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDOK && code == BN_CLICKED) {
        Accept(form);
    } else if (id == IDCANCEL) {
        EndDialog(form, IDCANCEL);
    } else if (id == kListId && code == LBN_SELCHANGE) {
        // Picking a file puts its name in the name box; a folder's row waits
        // for Enter.
        HWND__ *list = GetDlgItem(form, kListId);
        int row = list ? list->curSel : -1;
        if (row >= 0 && row < static_cast<int>(gForm->rows.size()) && !gForm->rows[row].folder) {
            gForm->pickedUtf8 = gForm->rows[row].utf8;
            gForm->pickedAnsi = Utf8ToAnsi(gForm->pickedUtf8);
            SetDlgItemTextA(form, kNameId, gForm->pickedAnsi.c_str());
        }
    }
    return TRUE;
}

// In template order, which is the tab order: the name box first, where the
// focus starts, then the buttons, then the folder's list. A static before a
// control names it.
DialogTemplate FormTemplate(const FileRequest &request)
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.caption = "Save As";
    t.fontPoints = 8;
    t.fontName = "MS Sans Serif";
    t.cx = 280;
    t.cy = 170;
    std::string type = ShownFilter(request).first;
    t.controls = {
        TemplateControl("Static", kNameLabelId, "File name:", SS_LEFT | SS_NOPREFIX, 7, 128, 52, 8),
        TemplateControl("Edit", kNameId, "", WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 62, 126, 150, 12),
        TemplateControl("Static", kTypeLabelId, "Save as type:", SS_LEFT | SS_NOPREFIX, 7, 146, 52, 8),
        TemplateControl("Static", kTypeId, type, SS_LEFT | SS_NOPREFIX, 62, 146, 150, 8),
        TemplateControl("Button", IDOK, "&Save", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 222, 125, 50, 14),
        TemplateControl("Button", IDCANCEL, "Cancel", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 222, 144, 50, 14),
        TemplateControl("Static", kFolderLabelId, "Save in:", SS_LEFT | SS_NOPREFIX, 7, 8, 40, 8),
        TemplateControl("Static", kFolderId, "", SS_LEFT | SS_NOPREFIX, 48, 8, 224, 8),
        TemplateControl("ListBox", kListId, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | LBS_NOTIFY, 7, 22, 265,
                        96),
    };
    return t;
}

} // namespace

bool ChooseFileInForm(const FileRequest &request, FileAnswer *answer)
{
    Backend *backend = CurrentBackend();
    if (!backend || gForm)
        return false;
    HWND form = BuildDialog(FormTemplate(request), FormProc, request.owner);
    if (!form)
        return false;
    Form state;
    state.request = &request;
    gForm = &state;
    struct Done {
        ~Done() { gForm = nullptr; }
    } done;
    if (!StartDialog(form, 0))
        return false;
    if (RunDialog(form) != IDOK)
        return false;
    answer->name = state.answer;
    answer->filterIndex = request.filterIndex;
    return true;
}

} // namespace layer
