// Which file a handle has open, told apart from every other file: the one
// record that Load keeps of the file and its folder, and the one comparison
// that Save makes with what stands at the place now.
#pragma once

#include <cstdint>
#include <string>

#include "windows_api.h"

struct FileIdentity {
    uint64_t volume, index;
    // Where the system tells them, what a new file given a reused index
    // cannot share with the old one: its birth time and its generation.
    bool hasBirth;
    int64_t birth; // nanoseconds since the epoch
    bool hasGeneration;
    uint32_t generation;
};

// The identity of the open file or folder; false when the system gives none.
bool IdentityOf(HANDLE file, FileIdentity *identity);

// Whether two identities are of one file: the same volume and index, and the
// same birth time and generation wherever both records hold one.
bool SameIdentity(const FileIdentity &a, const FileIdentity &b);

// The identity written as a name part: hex digits and dashes only.
std::string IdentityKey(const FileIdentity &identity);

// The path of the file `file` has open, every link resolved, in its ordinary
// form (without \\?\ or \\?\UNC\); false when it does not fit MAX_PATH.
bool FinalPathOf(HANDLE file, char *out);

// Whether the regular file at path, no link followed, is the one whose
// identity that is.
bool FileIsAt(const FileIdentity &identity, const char *path);
