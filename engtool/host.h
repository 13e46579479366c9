// What differs between the systems engtool runs on: how a file named on the
// command line reaches the Windows file functions, and the standard streams'
// mode.
#pragma once

#include <cstdio>
#include <string>

// How a file named on the command line is to be read.
enum class InputAt {
    Path,       // through the file functions, at *path
    Stream,     // from *stream (stdin, a pipe or a device), to be read whole
    Missing,    // no such file
    NotRegular, // a folder, or anything else that is neither a file nor a stream
    NoAnsiName  // Windows: a name the file functions cannot take, and no short form
};

// Finds the file arg names ("-" is stdin). On Linux the file functions take
// names as the system's bytes, so any name is read; on Windows a name outside
// the ANSI code page is read through its short form, where it has one.
InputAt LocateInput(const char *arg, std::string *path, FILE **stream);

// The path the file functions write for arg; false, with *why, when there is
// none (on Windows, a name outside the ANSI code page).
bool LocateOutput(const char *arg, std::string *path, std::string *why);

// Opens a text file named on the command line for reading, whatever its name.
FILE *OpenText(const char *arg);

// Before anything else: stdin and stdout in binary mode, so that bytes pass
// unchanged, and on Linux the file functions set to take names as the
// system's bytes.
void SetUpHost();

// The program, called by the host's main() with the arguments in UTF-8 (on
// Linux as they come: any bytes).
int EngtoolMain(int argc, char **argv);
