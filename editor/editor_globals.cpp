// The editor's globals: the path of the loaded file, the instance handle and
// the program's name.
#include "editor.h"

char CurrentPath[MAX_PATH];
HINSTANCE InstanceHandle;
const char ProgramName[] = "Lexivane";
