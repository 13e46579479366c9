// The one header through which the program reaches the Windows interfaces.
// On Windows these are the system's own; everywhere else they are our layer's,
// which implements the same subset with the same widths, values and results.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <commdlg.h>
// A code of the system's that the cross toolchain's headers lack.
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif
#else
#include "win_types.h"
#include "win_functions.h"
#endif
