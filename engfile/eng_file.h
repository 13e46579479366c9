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
    NoRecoveryCopy, // the file had to be written in place, and there was room for a recovery copy of its
                    // old bytes neither beside it nor in the state folder; nothing was touched
};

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

// The recovery copies that saves of the file at path left when they were cut
// short, beside the file the path finally names and in the user's state
// folder: each holds the file's bytes from before such a save, so the file
// itself may be incomplete. Only the save that made a copy removes it. Empty
// when there are none, or the file cannot be found.
std::vector<std::string> RecoveryCopiesOf(const char *path);

// The same save for any bytes: every file the programs write goes through it.
SaveResult SaveFileBytes(const char *path, const void *bytes, size_t size, SaveOver over = SaveOver::LoadedFileOnly);
