// Two ENG tables compared by entry ID, as engtool diff shows them: the
// entries that differ as dump lines, "-" for the old text and "+" for the
// new, and how many changed, were added and were removed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TableDiff {
    std::string lines; // in ID order, a changed entry's "-" line before its "+" line
    size_t changed = 0, added = 0, removed = 0;
    bool Same() const { return changed + added + removed == 0; }
};

TableDiff DiffTables(const std::vector<std::string> &before, const std::vector<std::string> &after);
