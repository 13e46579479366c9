// Set, Add and Delete. Add and Delete work only at the end of the table, so
// no entry that stays ever changes its position.
#include <cstdlib>

#include "editor.h"
#include "entry_table.h"
#include "resource.h"

void OnSet(HWND dialog)
{
    LRESULT selection = SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, LB_GETCURSEL, 0, 0);
    if (selection == LB_ERR)
        return;
    int length = GetWindowTextLengthA(GetDlgItem(dialog, IDC_ENTRY_TEXT));
    char *text = static_cast<char *>(malloc(static_cast<size_t>(length) + 1));
    if (!text)
        return;
    text[0] = '\0';
    GetDlgItemTextA(dialog, IDC_ENTRY_TEXT, text, length + 1);
    EntryTable::Replace(static_cast<size_t>(selection), text);
    RefreshEntryList(dialog);
    SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, LB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

void OnAdd(HWND dialog)
{
    if (MessageBoxA(dialog, "Do you want to add new entry?\nIt will be added to the end.", ProgramName,
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    char *empty = EntryTable::CopyText("", 0);
    if (!empty)
        return;
    if (!EntryTable::Append(empty)) // the table could not grow; nothing changed
        return;
    RefreshEntryList(dialog);
    SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, LB_SETCURSEL, static_cast<WPARAM>(EntryTable::Count() - 1), 0);
}

void OnDelete(HWND dialog)
{
    if (MessageBoxA(dialog, "Do you want to delete entry?\nIt will be removed from the end.", ProgramName,
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (EntryTable::Count() > 0) // on an empty table Yes changes nothing
        EntryTable::RemoveLast();
    RefreshEntryList(dialog);
}
