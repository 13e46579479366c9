// Functions of the Windows interface subset, for builds without Windows.
// Each behaves as the program relies on it to behave on Windows.
#pragma once

#include "win_types.h"

// Files (over POSIX). Where a function departs from Windows, the line above
// it says how. Names are in the ANSI code page and reach the system as UTF-8.
// A handle that is not open (null, INVALID_HANDLE_VALUE, closed, or any other
// value) makes a call fail with ERROR_INVALID_HANDLE.

// Only GENERIC_READ, GENERIC_WRITE or both for the access, and only
// OPEN_EXISTING, CREATE_NEW and CREATE_ALWAYS for the creation: any other is
// ERROR_INVALID_PARAMETER. Of the flags and attributes only
// FILE_FLAG_OPEN_REPARSE_POINT counts; the rest are ignored.
// Share modes hold between handles and processes for regular files only,
// and only where the file system keeps open file description locks;
// FILE_SHARE_DELETE is not checked (renaming and deleting are never refused
// for sharing). Two conflicting opens at the same moment may both fail; a
// write-only handle of a file its user cannot read is not seen by later opens.
// FILE_FLAG_OPEN_REPARSE_POINT refuses a link anywhere in the name, a folder
// on the way too (ERROR_STOPPED_ON_SYMLINK), instead of opening a last-part
// link itself. Security attributes are ignored; opening never blocks, a FIFO
// or device opens at once; a template only makes a new file private (0600),
// it gives nothing of its own.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE templateFile);
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
// Synchronous only: an OVERLAPPED record makes it fail.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
// Synchronous only: an OVERLAPPED record makes it fail. Past the file size
// limit (RLIMIT_FSIZE) it fails with ERROR_DISK_FULL; SIGXFSZ is not raised.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
BOOL FlushFileBuffers(HANDLE file);
// File handles only.
BOOL CloseHandle(HANDLE object);
// Within one file system only (no copying across volumes); with
// MOVEFILE_WRITE_THROUGH the directory is synced after the rename, and a
// failed sync is ERROR_WRITE_FAULT with the file moved all the same. Without
// MOVEFILE_REPLACE_EXISTING, on a file system that cannot refuse to replace
// in the rename itself, a target that appears between the check and the
// rename is replaced.
BOOL MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags);
// Removes a read-only file too, as the folder's permissions allow.
BOOL DeleteFileA(LPCSTR fileName);
// Only DIRECTORY, READONLY (no write bit for the owner) and NORMAL, of what
// a link leads to rather than of the link itself.
DWORD GetFileAttributesA(LPCSTR fileName);
// A regular file is a disk file, a character device a character file, a FIFO
// or socket a pipe; anything else (a block device too) is unknown.
DWORD GetFileType(HANDLE file);
// Attributes, size, link count, and the device and inode as volume and index.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
// The absolute path of the open file with every link resolved, in the ANSI
// code page and without the \\?\ prefix; fails when a byte of the path has
// no ANSI form. Only FILE_NAME_NORMALIZED | VOLUME_NAME_DOS.
DWORD GetFinalPathNameByHandleA(HANDLE file, LPSTR buffer, DWORD bufferSize, DWORD flags);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
// Past the file size limit, ERROR_DISK_FULL; SIGXFSZ is not raised.
BOOL SetEndOfFile(HANDLE file);
// rename() over the replaced file, then a sync of its directory; the replaced
// file must exist, a backup name is refused (ERROR_INVALID_PARAMETER) and the
// flags are ignored. Before the rename the replacement takes the replaced
// file's owner, group, extended attributes (ACL and security labels too) and
// mode; where that is not allowed, ERROR_ACCESS_DENIED and nothing is
// renamed. A link at either name is refused (ERROR_UNABLE_TO_REMOVE_REPLACED).
// On any failure before the rename both files stay under their names; after
// it only the sync can fail, ERROR_WRITE_FAULT with the replacement in place.
BOOL ReplaceFileA(LPCSTR replacedName, LPCSTR replacementName, LPCSTR backupName, DWORD flags, LPVOID exclude,
                  LPVOID reserved);
// Only `*` and `?` in the last part of the pattern, matched case for case;
// `.` and `..` are never listed; a link is listed as itself
// (FILE_ATTRIBUTE_REPARSE_POINT), not what it leads to; a name whose ANSI form
// does not fit cFileName is left out.
HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData);
BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findData);
BOOL FindClose(HANDLE findFile);
// Security attributes are ignored: 0777 less the umask.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security);
void Sleep(DWORD milliseconds);
// The process's environment; LOCALAPPDATA, when the environment has none,
// is the user's state folder ($XDG_STATE_HOME, else $HOME/.local/state).
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// The file, folder and environment functions set it on every failure;
// GetFileSize, SetFilePointer, GetFileType and GetEnvironmentVariableA set
// ERROR_SUCCESS on success too. No other function sets it.
DWORD GetLastError();
void SetLastError(DWORD error);

// Dialog manager and controls. Where a function departs from Windows, the
// line above it says how; the rest behave as on Windows for what the program
// asks of them.

// Only numbered templates, and only those compiled into the program (its
// editor.rc); the instance and the owner are ignored; -1 also when the
// backend cannot show a window (no display). In its dialogs, mnemonics are
// read from push buttons' captions only, never from a static's text (which
// may show the program's data), and a static's '&' is drawn as it is.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
BOOL EnableWindow(HWND window, BOOL enable);
// The focus of the newest dialog: the layer has no other windows.
HWND GetFocus();
// Only the messages the program sends (texts, WM_SETREDRAW, WM_NEXTDLGCTL,
// EM_LIMITTEXT and the list's LB_* ones); any other gives 0, and a message to
// a dialog goes only to its procedure. Lists never run out of room (no
// LB_ERRSPACE) and are never sorted.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessageA.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
int GetWindowTextLengthA(HWND window);
int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
BOOL SetWindowTextA(HWND window, LPCSTR text);

// Message box
// OK, OK/Cancel and Yes/No boxes only (any other button set shows OK);
// modality, help and foreground flags are ignored; the text is not wrapped
// and "&Yes" and "&No" carry mnemonics (Y and N answer, with or without
// Alt); 0 when the backend cannot show it.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Common file dialog
// The record must be the full OPENFILENAMEA; of its flags only
// OFN_FILEMUSTEXIST acts (no overwrite prompt); the title, initial folder
// and file title are not used; paths are POSIX ones in the ANSI code page;
// refusals are the layer's own texts; no CommDlgExtendedError.
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);

// The program's entry point, which the program defines and main() calls.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

// Formatting
// %s, %c, %d, %i, %u, %x, %X with flags '-', '0', a width and 'l'/'h' size
// prefixes; no wide forms (%S, %C, %ls, %lc), no '#' or precision: such a
// directive is copied as written and takes no argument. The output is cut at
// 1024 bytes including the zero, as on Windows.
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
