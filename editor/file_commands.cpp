// Load..., Save and Close.
#include <cstring>
#include <string>
#include <vector>

#include "editor.h"
#include "eng_file.h"
#include "entry_table.h"
#include "resource.h"

namespace {

// The window title "<program> - [<path>]": MAX_PATH for the path and 32 more for
// the program's name, " - [" and "]".
const int kTitleSize = 292;

} // namespace

void OnLoad(HWND dialog)
{
    // The dialog fills a buffer of its own, so that a cancelled Load keeps the
    // path of the file that is still open.
    char fileName[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = dialog;
    ofn.hInstance = InstanceHandle;
    ofn.lpstrFilter = "C&C ENG files(*.eng)\0*.eng\0All Files (*.*)\0*.*\0";
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = fileName;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
    ofn.lpstrDefExt = "eng";
    if (!GetSaveFileNameA(&ofn))
        return;
    memcpy(CurrentPath, fileName, sizeof CurrentPath);
    LoadCurrentPath(dialog);
}

namespace {

// The most copies one warning names; the rest are counted.
const size_t kCopiesNamed = 5;

// A copy's line under its path: when its save began, and its size.
std::string CopyDetails(const RecoveryCopy &copy)
{
    return (copy.made.empty() ? "time not recorded" : "made " + copy.made) + ", " + std::to_string(copy.size) +
           " bytes";
}

// After a Load, once the table is shown or the failure told: saves of this
// file were cut short and left its old bytes in copies, so what was just
// loaded may be incomplete, or the file unreadable.
void WarnOfRecoveryCopies(HWND dialog)
{
    const RecoveryCopies found = RecoveryCopiesOf(CurrentPath);
    const std::vector<RecoveryCopy> &copies = found.copies;
    if (copies.empty())
        return;
    std::string text = copies.size() == 1
                           ? "A save of this file was cut short. Its bytes from before that save are in a recovery "
                             "copy:\n\n"
                           : "Saves of this file were cut short " + std::to_string(copies.size()) +
                                 " times. Its bytes from before each are in these recovery copies, newest first:\n\n";
    for (size_t k = 0; k < copies.size() && k < kCopiesNamed; ++k)
        text += copies[k].path + "\n" + CopyDetails(copies[k]) + "\n\n";
    if (copies.size() > kCopiesNamed)
        text += "(and " + std::to_string(copies.size() - kCopiesNamed) + " older recovery copies)\n\n";
    if (found.othersFiles == 1)
        text += "1 file of another user is named like a recovery copy of this file; it is not named here.\n\n";
    else if (found.othersFiles > 1)
        text += std::to_string(found.othersFiles) +
                " files of other users are named like recovery copies of this file; they are not named here.\n\n";
    text += "The file may be incomplete. Compare it with the copy before saving; saving does not remove the copy.";
    MessageBoxA(dialog, text.c_str(), ProgramName, MB_OK | MB_ICONWARNING);
}

} // namespace

void LoadCurrentPath(HWND dialog)
{
    if (LoadEngFile(CurrentPath)) {
        EnableFileControls(dialog, TRUE);
        RefreshEntryList(dialog);
        char title[kTitleSize];
        wsprintfA(title, "%s - [%s]", ProgramName, CurrentPath);
        SetWindowTextA(dialog, title);
        WarnOfRecoveryCopies(dialog);
    } else {
        EnableFileControls(dialog, FALSE);
        RefreshEntryList(dialog);
        MessageBoxA(dialog, "Can't load file", ProgramName, MB_OK | MB_ICONERROR);
        // A save cut short may be why: its copy holds what the file was.
        WarnOfRecoveryCopies(dialog);
    }
}

namespace {

// Whether the user will have Save write over a file that is not the one
// loaded. The file is named, and No is the default.
bool ConfirmSaveOverChanged(HWND dialog)
{
    char text[MAX_PATH + 160];
    wsprintfA(text,
              "%s\n\nis not the file that was loaded: it has been replaced or removed since.\n\nSave here anyway?",
              CurrentPath);
    return MessageBoxA(dialog, text, ProgramName, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

} // namespace

void OnSave(HWND dialog)
{
    SaveResult result = SaveEngFile(CurrentPath);
    if (result == SaveResult::FileChanged || result == SaveResult::FolderChanged) {
        if (!ConfirmSaveOverChanged(dialog))
            return;
        result = SaveEngFile(CurrentPath, SaveOver::WhateverIsThere);
    }
    switch (result) {
    case SaveResult::Saved:
        MessageBoxA(dialog, "File was successfully saved", ProgramName, MB_OK | MB_ICONINFORMATION);
        break;
    case SaveResult::CreateFailed:
    case SaveResult::NotFound:
    case SaveResult::InUse:
    case SaveResult::NoRecoveryCopy:
        MessageBoxA(dialog, "File creation error", ProgramName, MB_OK | MB_ICONERROR);
        break;
    case SaveResult::WriteFailed:
    case SaveResult::NotDurable:
        MessageBoxA(dialog, "Write error", ProgramName, MB_OK | MB_ICONERROR);
        break;
    case SaveResult::TooLarge:
        MessageBoxA(dialog, "Too much text to fit in an ENG file", ProgramName, MB_OK | MB_ICONERROR);
        break;
    case SaveResult::FileChanged: // only after a No above, which is answer enough
    case SaveResult::FolderChanged:
    case SaveResult::NoMemory:
        break;
    }
}

void OnClose(HWND dialog)
{
    EnableFileControls(dialog, FALSE);
    EntryTable::Clear();
    RefreshEntryList(dialog);
    SetWindowTextA(dialog, ProgramName);
    SetDlgItemTextA(dialog, IDC_ENTRY_TEXT, "");
}
