// The text engtool mergetool opens in an editor: a three-way merge by entry
// ID as dump lines, with each conflicting entry's two lines between
// conflict markers, as git marks a text conflict. What builds back from it
// is the table meant; a marker left in it is found by its line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table_merge.h"

// The merged table's dump lines. A conflict is a region
//   <<<<<<< ours
//   ID<tab>ours' text          (no line where ours has no such entry)
//   =======
//   ID<tab>theirs' text
//   >>>>>>> theirs
// in the place of its entry's line.
std::string MergedText(const MergeResult &merged, const MergeLabels &labels);

// The lines (1-based) of a text that are conflict markers: seven or more of
// '<', '=', '>' or '|', alone or followed by a space. No dump line begins so.
std::vector<size_t> MarkerLines(std::string_view text);
