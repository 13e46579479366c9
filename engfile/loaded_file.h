// What Load remembers of the file it read: the path it was given, where that
// path led (the final path, with every link resolved) and the file's identity
// there (volume and file index). Save compares the file at that place with it.
#pragma once

#include "windows_api.h"

struct LoadedFile {
    bool known;
    bool placed;                         // false: where the file stood could not be made out, so
                                         // Save writes only when told to write whatever is there
    char path[MAX_PATH];                 // as Load was given it
    char finalPath[MAX_PATH];            // where it led
    BY_HANDLE_FILE_INFORMATION identity; // its volume and file index count
    BY_HANDLE_FILE_INFORMATION folder;   // the same of the folder that held it
};

// Whether two records are of one file: the same volume and file index.
bool SameFile(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b);

// Remembers `file`, open for reading, as the file read from path, and where
// it stood: its final path, its identity and its folder's (a folder moved
// meanwhile leaves it not placed). False only when memory ran out for it.
bool RememberLoadedFile(const char *path, HANDLE file);
void ForgetLoadedFile();
// After a save that put a new file at the loaded place: that file is now the
// one Save compares with.
void RememberSavedFile(const BY_HANDLE_FILE_INFORMATION &info);
// After a save into the folder now at the loaded place, when it was another.
void RememberSavedFolder(const BY_HANDLE_FILE_INFORMATION &info);

// The remembered file when path is the one Load was given, else null.
const LoadedFile *LoadedFileFor(const char *path);

// The path of the file `file` has open, every link resolved, in its ordinary
// form (without \\?\ or \\?\UNC\); false when it does not fit MAX_PATH.
bool FinalPathOf(HANDLE file, char *out);
