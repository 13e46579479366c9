// The desktop program: the editor's WinMain over the layer, in FLTK windows.
// The command line is not read, as the editor takes no arguments.
#include "fltk_backend.h"
#include "windows_api.h"

namespace {
char g_module; // stands for the module; its address is the instance handle
} // namespace

int main()
{
    fltkwin::FltkBackend backend;
    layer::SetBackend(&backend);
    static char commandLine[] = "";
    int result = WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr, commandLine, SW_SHOWDEFAULT);
    layer::SetBackend(nullptr);
    return result;
}
