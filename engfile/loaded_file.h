// What Load remembers of the file it read: the path it was given, where that
// path led (the final path, with every link resolved) and the identities of
// the file and of the folder that held it there. Save compares what stands
// at that place with it.
#pragma once

#include "file_identity.h"
#include "windows_api.h"

struct LoadedFile {
    bool known;
    bool placed;              // false: where the file stood could not be made out, so
                              // Save writes only when told to write whatever is there
    char path[MAX_PATH];      // as Load was given it
    char finalPath[MAX_PATH]; // where it led
    FileIdentity file;
    FileIdentity folder;
};

// Remembers `file`, open for reading, as the file read from path, and where
// it stood: its final path, its identity and its folder's (a folder moved
// meanwhile leaves it not placed). False only when memory ran out for it.
bool RememberLoadedFile(const char *path, HANDLE file);
void ForgetLoadedFile();
// After a save that put a new file at the loaded place, in the folder now
// there: those are now what Save compares with.
void RememberSavedFile(const FileIdentity &file, const FileIdentity &folder);

// The remembered file when path is the one Load was given, else null.
const LoadedFile *LoadedFileFor(const char *path);
