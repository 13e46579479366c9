// engtool's commands, one file each (NAME_command.cpp). Each returns the
// process's exit code; every failure is reported as one line on stderr,
// "engtool: where: what" (report.h), before it returns.
#pragma once

#include <vector>

const int kExitOk = 0;
const int kExitFound = 1;  // check found a difference; merge left conflicts; diff's tables differ
const int kExitFailed = 2; // bad usage, or input that cannot be used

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
    bool formatsAsIs = false;   // a msgstr whose printf directives are not its msgid's is taken
    bool fold = false;          // look-alikes outside Windows-1252 become their nearest character
    bool list = false;          // every message left out and every error is listed
    const char *name = nullptr; // the table's name in references; FILE.eng's own by default
    // engtool status: stale messages and faulty ones are only counted, and
    // the translations that pass go in all the same.
    bool survey = false;
};
int RunPoImport(const char *engArg, const char *poArg, const char *outArg, const PoImportOptions &options);

// git's config for ENG files: the diff and merge drivers and the merge tool,
// in the repository's config or with global the user's.
int RunGitSetup(bool global);
// git mergetool's tool: the merge as text in the user's editor, then built
// into MERGED; exit 0 once it builds, 1 when the user gives up.
int RunMergetool(const char *baseArg, const char *localArg, const char *remoteArg, const char *mergedArg);
// A line per PO file (or with json one JSON array): what an import of it
// into the table would translate, leave out and take in bytes. Nothing is
// written; exit 0 whatever the counts, 2 when a file cannot be read.
int RunStatus(const std::vector<const char *> &operands, bool json);
