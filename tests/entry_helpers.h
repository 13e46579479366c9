// Filling and reading the process-wide entry table from tests.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "entry_table.h"

namespace testentries {

// A malloc'ed copy of text, as the table takes it.
inline char *HeapText(const std::string &text)
{
    char *copy = static_cast<char *>(malloc(text.size() + 1));
    if (copy != nullptr)
        memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Empties the table and appends the texts in order.
inline void SetTable(const std::vector<std::string> &texts)
{
    EntryTable::Clear();
    for (const std::string &text : texts)
        EntryTable::Append(HeapText(text));
}

inline std::vector<std::string> Entries()
{
    std::vector<std::string> texts;
    for (size_t k = 0; k < EntryTable::Count(); ++k)
        texts.emplace_back(EntryTable::At(k));
    return texts;
}

} // namespace testentries
