// Entry IDs as text, for the dump's lines and every message that names an entry.
#include "entry_id.h"

std::string EntryId(size_t k)
{
    std::string id(IdLength(k), '0');
    WriteId(id.data(), k);
    return id;
}

std::string EntryName(size_t k)
{
    return "entry " + EntryId(k);
}
