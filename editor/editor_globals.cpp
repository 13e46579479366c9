#include "editor.h"

char CurrentPath[MAX_PATH];
HINSTANCE InstanceHandle;
const char ProgramName[] = "Lexivane";
