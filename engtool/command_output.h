// Where a command's output goes: stdout for "-", else the file named on the
// command line, written through the editor's safe save.
#pragma once

#include <string>

// Whether an output named on the command line is "-", stdout.
bool IsStdout(const char *arg);

// Writes the bytes to stdout; on false that has been reported.
bool WriteStdout(const std::string &bytes);

// Saves the EntryTable to the ENG file named on the command line, through the
// editor's safe save, or writes its bytes to stdout for "-". On false the
// reason has been reported; nothing was written, except when the save's last
// step, syncing the folder, failed: then the file holds the new bytes and the
// report says so.
bool SaveForCommand(const char *arg);

// The same for any bytes: every file a command writes goes through this.
bool SaveBytesForCommand(const char *arg, const std::string &bytes);
