// The editor: its process-wide state, the dialog procedure, the view helpers
// and the commands.
#pragma once

#include "resource.h"
#include "windows_api.h"

extern char CurrentPath[MAX_PATH]; // the file Save writes to; empty at start
extern HINSTANCE InstanceHandle;
extern const char ProgramName[];

INT_PTR CALLBACK EditorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The controls that work only on a loaded file: EnableFileControls enables
// and disables them together, in this order.
inline constexpr int FileControls[] = {IDC_ENTRY_LIST, IDC_CLOSE, IDC_ENTRY_TEXT, IDC_SET,
                                       IDC_SAVE,       IDC_ADD,   IDC_DELETE};

// View helpers
void EnableFileControls(HWND dialog, BOOL enable);
void RefreshEntryList(HWND dialog);
void ShowSelectedEntry(HWND dialog);

// File commands
void OnLoad(HWND dialog);
// Load's second half: reads CurrentPath and shows the table, or says it can't.
void LoadCurrentPath(HWND dialog);
void OnSave(HWND dialog);
void OnClose(HWND dialog);

// Entry commands
void OnSet(HWND dialog);
void OnAdd(HWND dialog);
void OnDelete(HWND dialog);
