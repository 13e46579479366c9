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

// Finds the file arg names ("-" is stdin). A regular file whose name the
// file functions cannot take is reached another way (on Linux through its
// descriptor), so any name the system can hold is read.
InputAt LocateInput(const char *arg, std::string *path, FILE **stream);

// The path the file functions write for arg; false, with *why, when there is
// none. *created is true when an empty file had to be made first so that the
// name could be reached; DropCreatedOutput removes it after a failed write.
bool LocateOutput(const char *arg, std::string *path, bool *created, std::string *why);
void DropCreatedOutput(const char *arg);

// Opens a text file named on the command line for reading, whatever its name.
FILE *OpenText(const char *arg);

// Puts stdin and stdout in binary mode, so that bytes pass unchanged.
void UseBinaryStdio();

// The program, called by the host's main() with the arguments in UTF-8 (on
// Linux as they come: any bytes).
int EngtoolMain(int argc, char **argv);
