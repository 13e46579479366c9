// Whole files through the Windows file functions, as the reader opens them.
#pragma once

#include <string>

// The bytes of the file at an ANSI path; false when it cannot be opened or read.
bool ReadFileImage(const char *path, std::string *bytes);

// True when something exists at the ANSI path.
bool PathExists(const char *path);
