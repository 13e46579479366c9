// The dialog procedure and the view helpers that every command shares.
#include <cstring>

#include "editor.h"
#include "entry_table.h"
#include "resource.h"

namespace {

void OnCommand(HWND dialog, int id, int code)
{
    switch (id) {
    case IDC_ENTRY_LIST:
        if (code == LBN_SELCHANGE)
            ShowSelectedEntry(dialog);
        break;
    case IDC_LOAD:
        OnLoad(dialog);
        break;
    case IDC_SAVE:
        OnSave(dialog);
        break;
    case IDC_SET:
        OnSet(dialog);
        break;
    case IDC_CLOSE:
        OnClose(dialog);
        break;
    case IDC_ADD:
        OnAdd(dialog);
        break;
    case IDC_DELETE:
        OnDelete(dialog);
        break;
    }
}

// Moves the focus to "Load..." through the dialog manager, which also makes it
// the default push button, so that Enter presses it.
void FocusLoadButton(HWND dialog)
{
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_LOAD)), TRUE);
}

} // namespace

INT_PTR CALLBACK EditorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        // FALSE keeps the dialog manager from placing the focus once more.
        EnableFileControls(dialog, FALSE);
        FocusLoadButton(dialog);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return FALSE;
    }
    return FALSE;
}

void EnableFileControls(HWND dialog, BOOL enable)
{
    // A disabled control keeps the focus but takes no keys, so the focus
    // leaves a file control for "Load..." before the controls go off.
    if (!enable) {
        HWND focus = GetFocus();
        for (int id : FileControls) {
            if (focus && focus == GetDlgItem(dialog, id)) {
                FocusLoadButton(dialog);
                break;
            }
        }
    }
    for (int id : FileControls)
        EnableWindow(GetDlgItem(dialog, id), enable);
}

void RefreshEntryList(HWND dialog)
{
    SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, WM_SETREDRAW, FALSE, 0);
    SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, LB_RESETCONTENT, 0, 0);
    for (size_t k = 0; k < EntryTable::Count(); ++k)
        SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(EntryTable::At(k)));
    SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, WM_SETREDRAW, TRUE, 0);
}

void ShowSelectedEntry(HWND dialog)
{
    LRESULT selection = SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, LB_GETCURSEL, 0, 0);
    if (selection == LB_ERR)
        return;
    int k = static_cast<int>(selection);
    const char *text = EntryTable::At(static_cast<size_t>(k));
    SetDlgItemTextA(dialog, IDC_ENTRY_TEXT, text);
    char status[256];
    wsprintfA(status, "ID %04d\t\tLine %d/%d\tLength %d", k, k + 1, static_cast<int>(EntryTable::Count()),
              static_cast<int>(strlen(text)));
    SetDlgItemTextA(dialog, IDC_STATUS, status);
}
