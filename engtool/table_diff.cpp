// The comparison of two tables by entry ID that engtool diff prints.
#include "table_diff.h"

#include <algorithm>

#include "entry_id.h"
#include "text_form.h"

namespace {

// Writes a dump line of entry ID, tab and escaped text, with the sign in front.
void AddLine(char sign, size_t k, const std::string &text, std::string &out)
{
    out += sign + EntryId(k) + "\t";
    DumpText(text, out);
    out += '\n';
}

} // namespace

TableDiff DiffTables(const std::vector<std::string> &before, const std::vector<std::string> &after)
{
    TableDiff diff;
    // The loop runs to the longer table's end. IDs held by both compare texts; IDs past either
    // table's end count as added or removed.
    for (size_t k = 0; k < std::max(before.size(), after.size()); ++k) {
        if (k < before.size() && k < after.size()) {
            // Equal entries add no line and no count.
            if (before[k] == after[k])
                continue;
            ++diff.changed;
            AddLine('-', k, before[k], diff.lines);
            AddLine('+', k, after[k], diff.lines);
        } else if (k < before.size()) {
            ++diff.removed;
            AddLine('-', k, before[k], diff.lines);
        } else {
            ++diff.added;
            AddLine('+', k, after[k], diff.lines);
        }
    }
    return diff;
}
