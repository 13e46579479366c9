// A three-way merge of ENG tables by entry ID, as a version control system's
// merge driver needs it: an entry changed on one side takes that side's
// text, entries appended on one side are kept, and an entry changed
// differently on both sides (or appended under the same ID on both) is a
// conflict. A conflicting entry holds both texts between conflict markers,
// as git marks a text conflict, where the table still fits an ENG file with
// them; otherwise it keeps ours.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// How conflicts are marked: the names after the first and last marker and
// the markers' length (git's %X, %Y and %L).
struct MergeLabels {
    std::string ours = "ours";
    std::string theirs = "theirs";
    size_t markerSize = 7;
};

// An entry's text in one version; none when that version's table is shorter.
using MergeText = std::optional<std::string>;

struct MergeConflict {
    size_t id = 0;
    MergeText base, ours, theirs;
    bool marked = false; // both texts are in the entry; otherwise it keeps ours
};

struct MergeResult {
    std::vector<std::string> texts;
    std::vector<MergeConflict> conflicts; // ascending IDs
};

// base, ours and theirs are the entries' texts of each version; an entry a
// version does not have counts as removed there.
MergeResult MergeTables(const std::vector<std::string> &base, const std::vector<std::string> &ours,
                        const std::vector<std::string> &theirs, const MergeLabels &labels = MergeLabels());

// An entry's text with both sides in it, each on lines of its own (CR LF,
// as the editor breaks lines), a missing side as nothing:
// "<<<<<<< ours\r\nOURS\r\n=======\r\nTHEIRS\r\n>>>>>>> theirs".
std::string MarkedText(const MergeText &ours, const MergeText &theirs, const MergeLabels &labels);

// Whether a text holds conflict markers: a line of seven or more '<' (alone
// or followed by a space), later a line of as many '=', and later one of as
// many '>'.
bool HasConflictMarkers(const std::string &text);
