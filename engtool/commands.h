// engtool's commands and the helpers they share. Each command returns the
// process's exit code; every failure is reported as one line on stderr,
// "where: what", before it returns.
#pragma once

#include <string>

const int kExitOk = 0;
const int kExitFound = 1;  // check found a difference
const int kExitFailed = 2; // bad usage, or input that cannot be used

// Writes "where: what" and a line feed to stderr.
void Report(const std::string &where, const std::string &what);

// Loads the ENG file named on the command line into the EntryTable; on false
// the reason has been reported.
bool LoadForCommand(const char *arg);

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

int RunDump(const char *engArg);
int RunBuild(const char *textArg, const char *engArg);
int RunCheck(const char *engArg);

// Gettext PO files; where the build has no libgettextpo they report that and fail.
int RunPoExport(const char *engArg, const char *poArg); // poArg null or "-": stdout
int RunPoImport(const char *engArg, const char *poArg, const char *outArg);
