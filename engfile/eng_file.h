// Reading and writing ENG files: a table of 16-bit little-endian offsets
// followed by zero-terminated texts. Both work on the process-wide EntryTable.
#pragma once

enum class SaveResult {
    Saved,
    NoMemory,     // nothing was touched
    CreateFailed, // the target or its temporary file could not be opened for writing
    WriteFailed,  // writing, flushing or replacing failed; the target holds its old bytes
                  // (or, when only the last flush failed, all the new ones)
    TooLarge,     // an offset would not fit in 16 bits (or the file in 4 GiB); nothing was touched
};

// Empties the table, then reads the file at path into it. On false the table
// is empty.
bool LoadEngFile(const char *path);

// Writes every entry of the table to path, packed after the offset table,
// through a temporary file beside it; the table is not changed.
SaveResult SaveEngFile(const char *path);
