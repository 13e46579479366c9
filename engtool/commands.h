// engtool's commands and the helpers they share. Each command returns the
// process's exit code; every failure is reported as one line on stderr,
// "engtool: where: what", before it returns.
#pragma once

#include <string>
#include <vector>

const int kExitOk = 0;
const int kExitFound = 1;  // check found a difference; merge left conflicts; diff's tables differ
const int kExitFailed = 2; // bad usage, or input that cannot be used

// Writes "engtool: where: what" and a line feed to stderr. After the first
// kMostReports lines the rest are only counted, for ReportLeftOut.
void Report(const std::string &where, const std::string &what);
const int kMostReports = 20;
// "engtool: ... and N more errors", when lines were left out.
void ReportLeftOut();
// From now on every error is written, none left out.
void ReportEveryError();
// Writes "engtool: where: warning: what" to stderr. Warnings are never left
// out and do not count towards kMostReports, so they hide no error.
void Warn(const std::string &where, const std::string &what);

// What a file another program holds is said to be. The file functions wait
// about five seconds for it (CreateFileWaiting: 500 steps of 10 ms).
extern const char kInUse[];

// How messages name an input: "<stdin>" for "-", else the argument.
std::string InputName(const char *arg);

// Loads the ENG file named on the command line ("-": stdin) into the
// EntryTable; on false the reason has been reported.
bool LoadForCommand(const char *arg);

// Reads a text named on the command line ("-": stdin) whole, up to
// kInputLimit; on false the reason has been reported.
bool ReadTextForCommand(const char *arg, std::string *text);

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

// dump; with textconv, a file the reader refuses is shown as its bytes.
int RunDump(const char *engArg, bool textconv);
// With fold, look-alikes outside Windows-1252 are taken as their nearest
// character there, each listed as a warning.
int RunBuild(const char *textArg, const char *engArg, bool fold);
int RunCheck(const char *engArg);
// A three-way merge by entry ID into OURS. The operands are BASE OURS THEIRS
// [NAME [MARKER-SIZE [OURS-LABEL THEIRS-LABEL]]], as git's %O %A %B %P %L %X
// %Y give them: NAME is the file's name in messages, the rest mark conflicts.
int RunMerge(const std::vector<const char *> &operands);
// Two tables by entry ID: the entries that differ as dump lines, or with
// countsOnly one line of counts; exit 0 when equal, 1 when they differ.
int RunDiff(const char *oldArg, const char *newArg, bool countsOnly);
// A line per table: entries, empty ones, bytes used and left below 64 KiB.
int RunStats(const std::vector<const char *> &files);

// Gettext PO files; where the build has no libgettextpo they report that and fail.
// poArg null or "-": stdout; name (may be null) is the table's name in the
// references, FILE.eng's own by default.
int RunPoExport(const char *engArg, const char *poArg, const char *name);
struct PoImportOptions {
    bool skipStale = false;     // a stale message is a warning, its entry keeps its text
    bool escapesAsIs = false;   // a msgstr with backslash sequences its msgid lacks is taken
    bool fold = false;          // look-alikes outside Windows-1252 become their nearest character
    bool list = false;          // every message left out and every error is listed
    const char *name = nullptr; // the table's name in references; FILE.eng's own by default
};
int RunPoImport(const char *engArg, const char *poArg, const char *outArg, const PoImportOptions &options);
