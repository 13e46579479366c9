// WinMain: the editor is one modal dialog, run until it ends.
#include "editor.h"
#include "resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    InstanceHandle = instance;
    return static_cast<int>(DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_EDITOR), nullptr, EditorDialogProc, 0));
}
