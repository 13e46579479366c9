// Identifiers of the editor dialog and its controls.
#pragma once

#define IDD_EDITOR 101

#define IDC_ENTRY_LIST 1000
#define IDC_LOAD 1001
#define IDC_SAVE 1002
#define IDC_ENTRY_TEXT 1003
#define IDC_SET 1004
#define IDC_CLOSE 1005
#define IDC_STATUS 1006
#define IDC_ADD 1007
#define IDC_DELETE 1008
