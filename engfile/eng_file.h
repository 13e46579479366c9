// Reading and writing ENG files: a table of 16-bit little-endian offsets
// followed by zero-terminated texts. Both work on the process-wide EntryTable.
#pragma once

#include <cstddef>

// Entries may share bytes, so a small file could ask for the same long text
// thousands of times. The reader's copies together (length + 1 per entry) may
// take at most the file's size or this many bytes, whichever is more.
constexpr size_t kMinCopyBudget = 64u * 1024 * 1024;

enum class SaveResult {
    Saved,
    NoMemory,     // nothing was touched
    CreateFailed, // the target is not a regular file, or it (or, for a new file, its temporary file)
                  // could not be opened for writing; nothing was touched
    WriteFailed,  // writing, flushing or replacing failed; the target holds its old bytes
                  // (or, when only the directory's sync after the replace failed, all the new ones)
    TooLarge,     // an offset would not fit in 16 bits (or the file in 4 GiB); nothing was touched
};

// Empties the table, then reads the regular file at path into it. On false
// the table is empty.
bool LoadEngFile(const char *path);

// Writes every entry of the table, packed after the offset table, to the
// file that path finally names; the table is not changed. Crash-safe through
// a temporary file beside it where that keeps the file whole (its links,
// owner, group and mode), written in place otherwise.
SaveResult SaveEngFile(const char *path);
