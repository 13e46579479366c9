// A three-way merge of ENG tables by entry ID, as a version control system's
// merge driver needs it: an entry changed on one side takes that side's
// text, entries appended on one side are kept, and an entry changed
// differently on both sides is a conflict that keeps ours.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct MergeResult {
    std::vector<std::string> texts;
    std::vector<size_t> conflicts; // entry IDs, ascending
};

// base, ours and theirs are the entries' texts of each version; an entry a
// version does not have (its table is shorter) counts as removed there.
MergeResult MergeTables(const std::vector<std::string> &base, const std::vector<std::string> &ours,
                        const std::vector<std::string> &theirs);
