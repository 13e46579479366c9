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
    return EntryTable::CopyText(text.data(), text.size());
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

// Every byte 01-FF as a text of its own, then all of them in one text, then
// an empty text.
inline std::vector<std::string> EveryByte()
{
    std::vector<std::string> texts;
    std::string all;
    for (int b = 1; b < 256; ++b) {
        texts.push_back(std::string(1, static_cast<char>(b)));
        all.push_back(static_cast<char>(b));
    }
    texts.push_back(all);
    texts.push_back("");
    return texts;
}

} // namespace testentries
