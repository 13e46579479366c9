// The one process-wide table of entries: an ordered list of zero-terminated
// 8-bit texts, each in a heap block (malloc) that the table owns. A position
// k, counted from 0, is the entry's identity.
#pragma once

#include <cstddef>

namespace EntryTable {

// The number of entries; 0 for an empty table.
size_t Count();

// The text of entry k, 0 <= k < Count(), borrowed: never keep or free it.
const char *At(size_t k);

// Frees every entry; the table is then empty.
void Clear();

// A malloc'ed block holding `length` bytes and a zero after them, as Append
// and Replace take a text; null when the memory is not there.
char *CopyText(const char *bytes, size_t length);

// Takes ownership of a malloc'ed text and puts it after the last entry.
// When the table cannot grow, the text is freed, the table stays as it was
// and the answer is false.
bool Append(char *entry);

// Takes ownership of a malloc'ed text, frees the text at k and stores the
// new one there. Requires k < Count().
void Replace(size_t k, char *entry);

// Frees the last entry and shortens the table by one. Requires Count() >= 1.
void RemoveLast();

} // namespace EntryTable
