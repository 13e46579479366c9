// Reading and writing ENG files: a table of 16-bit little-endian offsets
// followed by zero-terminated texts. Both work on the process-wide EntryTable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Entries may share bytes, so a small file could ask for the same long text
// thousands of times. The reader's copies together (length + 1 per entry) may
// take at most the file's size or this many bytes, whichever is more.
constexpr size_t kMinCopyBudget = 64u * 1024 * 1024;

enum class SaveResult {
    Saved,
    NoMemory,       // nothing was touched
    CreateFailed,   // the target is not a regular file, or it (or, for a new file, its temporary file)
                    // could not be opened for writing; nothing was touched
    WriteFailed,    // writing, flushing or replacing failed; the target holds its old bytes, or, when
                    // even writing them back failed, the recovery copy beside it (or in the state folder) does
    TooLarge,       // an offset would not fit in 16 bits (or the file in 4 GiB); nothing was touched
    FileChanged,    // the file Load read is no longer at its place (replaced, removed, or a link stands
                    // there now); nothing was touched
    NotDurable,     // the new bytes took the file's place, but the folder's sync failed, so they are not
                    // known to be on the disk
    FolderChanged,  // the folder Load read the file from is no longer at its place (moved, replaced, or a
                    // link stands there now); nothing was touched
    InUse,          // another program held the file and did not let go within about five seconds; nothing
                    // was touched
    NoRecoveryCopy, // the file had to be written in place, and a recovery copy of its old bytes could be
                    // made neither beside it nor in the state folder (WhyNoRecoveryCopy says why); nothing
                    // was touched
    NotFound,       // the file's folder (or, where Save was to find one, the file) is not there; nothing
                    // was touched
};

// Why the last save that gave NoRecoveryCopy could make no copy.
enum class NoCopyBecause {
    NoRoom,          // the disk or the user's quota is full
    NoStateFolder,   // none is set (no LOCALAPPDATA; on Linux no XDG_STATE_HOME or HOME)
    StateNotPrivate, // the state folder is not the user's own, or others may write in it
    StateIsLink,     // the state folder is a link
    PathTooLong,     // no copy's name fits beside the file or in the state folder
    CannotWrite,     // writing, flushing or naming the copy failed otherwise
};
NoCopyBecause WhyNoRecoveryCopy();

// Whether Save may write over a file that is not the one Load read.
enum class SaveOver { LoadedFileOnly, WhateverIsThere };

// Empties the table, then reads the regular file at path into it, and
// remembers which file that was (see SaveEngFile). On false the table is
// empty and nothing is remembered.
bool LoadEngFile(const char *path);

// Appends to the table the entries of an ENG image in memory: the first
// `have` bytes of a file of `fileSize` bytes, enough to hold every entry's
// text (the copy budget counts from fileSize). False when the image is no
// ENG file, the copies would pass the budget, or memory runs out; the table
// may then hold some of the entries.
bool ReadEngImage(const unsigned char *image, size_t have, uint64_t fileSize);

// Writes every entry of the table, packed after the offset table, to the
// file that path finally names; the table is not changed. Crash-safe through
// a temporary file beside it where that keeps the file whole (its links,
// owner, group, mode, ACL and extended attributes), written in place after a
// flushed recovery copy otherwise.
// When path is the one the last successful Load was given, Save writes to
// the place Load read, following no link that was not there then, and with
// LoadedFileOnly gives FileChanged when the file there is not the one read.
SaveResult SaveEngFile(const char *path, SaveOver over = SaveOver::LoadedFileOnly);

// A recovery copy that a save of a file left when it was cut short: the
// file's bytes from before that save, so the file itself may be incomplete.
struct RecoveryCopy {
    std::string path;
    std::string made; // when its save began, "2026-12-13 17:15:02 UTC"; "" when its name does not say
    uint64_t size;    // its bytes, which it took whole before it took its name
};

struct RecoveryCopies {
    std::vector<RecoveryCopy> copies; // newest first
    // Files named as copies of this file that are no regular file of the
    // user's (or the superuser's): never taken for copies, only counted.
    size_t othersFiles;
};

// The recovery copies of the file at path: beside the file the path finally
// names, and in the user's state folder under that file's path or its
// identity (where saves of a file with several names keep theirs). Only the
// save that made a copy removes it. None when the file cannot be found.
RecoveryCopies RecoveryCopiesOf(const char *path);

// The same save for any bytes: every file the programs write goes through it.
SaveResult SaveFileBytes(const char *path, const void *bytes, size_t size, SaveOver over = SaveOver::LoadedFileOnly);
