// What differs between the systems engtool runs on: how a command-line path
// reaches the Windows file functions, and the standard streams' mode.
#pragma once

#include <string>

// The ANSI form of a path from the command line; false when the path has none.
bool AnsiPath(const char *arg, std::string *ansi);

// Puts stdin and stdout in binary mode, so that bytes pass unchanged.
void UseBinaryStdio();
