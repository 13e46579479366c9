// The EntryTable: one growing array of owned zero-terminated texts; any entry
// may be replaced, and entries come and go only at the end.
#include "entry_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// entries[0 .. count-1] are the owned texts; the array has room for capacity.
char **entries = nullptr;
size_t count = 0;
size_t capacity = 0;

const size_t kInitialCapacity = 16;

// Doubles the array (or makes the first one). False, with nothing changed,
// when the size would overflow or the memory is not there.
bool Grow()
{
    size_t wanted = capacity == 0 ? kInitialCapacity : capacity * 2;
    if (wanted < capacity || wanted > SIZE_MAX / sizeof(char *))
        return false;
    void *grown = realloc(entries, wanted * sizeof(char *));
    if (grown == nullptr)
        return false;
    entries = static_cast<char **>(grown);
    capacity = wanted;
    return true;
}

} // namespace

namespace EntryTable {

size_t Count()
{
    return count;
}

const char *At(size_t k)
{
    return entries[k];
}

char *CopyText(const char *bytes, size_t length)
{
    if (length == SIZE_MAX)
        return nullptr;
    char *text = static_cast<char *>(malloc(length + 1));
    if (text == nullptr)
        return nullptr;
    memcpy(text, bytes, length);
    text[length] = '\0';
    return text;
}

void Clear()
{
    for (size_t k = 0; k < count; ++k)
        free(entries[k]);
    free(entries);
    entries = nullptr;
    count = 0;
    capacity = 0;
}

bool Append(char *entry)
{
    if (count == capacity && !Grow()) {
        free(entry);
        return false;
    }
    entries[count++] = entry;
    return true;
}

void Replace(size_t k, char *entry)
{
    free(entries[k]);
    entries[k] = entry;
}

void RemoveLast()
{
    free(entries[--count]);
}

} // namespace EntryTable
