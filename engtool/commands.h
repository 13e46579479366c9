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

// Saves the EntryTable to the ENG file named on the command line; on false
// the reason has been reported and the file is as it was.
bool SaveForCommand(const char *arg);

int RunDump(const char *engArg);
int RunBuild(const char *textArg, const char *engArg);
int RunCheck(const char *engArg);

// Gettext PO files; where the build has no libgettextpo they report that and fail.
int RunPoExport(const char *engArg, const char *poArg); // poArg null: stdout
int RunPoImport(const char *engArg, const char *poArg, const char *outArg);
