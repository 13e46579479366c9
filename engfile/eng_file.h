// Reading and writing ENG files: a table of 16-bit little-endian offsets
// followed by zero-terminated texts. Both work on the process-wide EntryTable.
#pragma once

enum class SaveResult {
    Saved,
    NoMemory,     // nothing was touched
    CreateFailed, // the target or its temporary file could not be opened for writing
    WriteFailed,  // writing, flushing or replacing failed; the target is as it was
    TooLarge,     // some offset would not fit in 16 bits; nothing was touched
};

// Empties the table, then reads the file at path into it. On false the table
// is empty.
bool LoadEngFile(const char *path);

// Writes every entry of the table to path; the table is not changed.
SaveResult SaveEngFile(const char *path);
