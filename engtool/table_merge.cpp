// The three-way merge by entry ID that engtool merge runs: which side's text
// each entry takes, which entries conflict, and which of those have room for
// both texts between conflict markers.
#include "table_merge.h"

#include <algorithm>
#include <cstdint>

#include "eng_layout.h"

namespace {

const size_t kLeastMarker = 7;

MergeText At(const std::vector<std::string> &texts, size_t k)
{
    return k < texts.size() ? MergeText(texts[k]) : std::nullopt;
}

// Where a packed table of these texts puts its last entry: every other text
// must end below the 64 KiB the offsets reach, the last may run past it.
uint64_t LastStart(const std::vector<std::string> &texts)
{
    uint64_t last = 0;
    WalkPacked(
        texts.size(), [&texts](size_t k) { return texts[k].size(); },
        [&last](size_t, uint64_t begin) {
            last = begin;
            return true;
        });
    return last;
}

// The lines of a text, split at CR LF or a bare LF.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r' && end != std::string::npos)
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            return lines;
        at = end + 1;
    }
}

// The length of the marker that begins a line: a run of c, alone or followed
// by a space; 0 when the line is none.
size_t MarkerLength(const std::string &line, char c)
{
    size_t n = 0;
    while (n < line.size() && line[n] == c)
        ++n;
    if (n < kLeastMarker || (n < line.size() && line[n] != ' '))
        return 0;
    return n;
}

} // namespace

std::string MarkedText(const MergeText &ours, const MergeText &theirs, const MergeLabels &labels)
{
    size_t size = std::max(labels.markerSize, kLeastMarker);
    auto side = [](const MergeText &text) { return text && !text->empty() ? *text + "\r\n" : std::string(); };
    return std::string(size, '<') + " " + labels.ours + "\r\n" + side(ours) + std::string(size, '=') + "\r\n" +
           side(theirs) + std::string(size, '>') + " " + labels.theirs;
}

bool HasConflictMarkers(const std::string &text)
{
    if (text.find(std::string(kLeastMarker, '<')) == std::string::npos)
        return false;
    std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t n = MarkerLength(lines[i], '<');
        if (n == 0)
            continue;
        size_t j = i + 1;
        while (j < lines.size() && lines[j] != std::string(n, '='))
            ++j;
        for (size_t l = j + 1; l < lines.size(); ++l)
            if (MarkerLength(lines[l], '>') == n)
                return true;
    }
    return false;
}

MergeResult MergeTables(const std::vector<std::string> &base, const std::vector<std::string> &ours,
                        const std::vector<std::string> &theirs, const MergeLabels &labels)
{
    size_t n = std::max({base.size(), ours.size(), theirs.size()});
    std::vector<MergeText> merged(n);
    std::vector<bool> conflict(n, false);
    for (size_t k = 0; k < n; ++k) {
        MergeText b = At(base, k), o = At(ours, k), t = At(theirs, k);
        if (o == t || t == b) {
            merged[k] = o;
        } else if (o == b) {
            merged[k] = t;
        } else {
            // An entry removed on ours and changed on theirs stays, to hold
            // both sides.
            merged[k] = o ? o : t;
            conflict[k] = true;
        }
    }
    // IDs are positions: an entry removed at the end on one side while the
    // other side has entries after it would leave a hole. It stays, and
    // counts as a conflict.
    size_t end = n;
    while (end > 0 && !merged[end - 1])
        --end;
    MergeResult result;
    for (size_t k = 0; k < end; ++k) {
        if (!merged[k]) {
            merged[k] = At(ours, k) ? At(ours, k) : At(theirs, k) ? At(theirs, k) : At(base, k);
            conflict[k] = true;
        }
        result.texts.push_back(*merged[k]);
    }
    for (size_t k = 0; k < n; ++k)
        if (conflict[k])
            result.conflicts.push_back({k, At(base, k), At(ours, k), At(theirs, k), false});
    // Each conflict inside the table gets both texts, in ID order, as long as
    // the table still fits with them; the rest keep the text they have.
    uint64_t last = LastStart(result.texts);
    for (MergeConflict &c : result.conflicts) {
        if (c.id >= result.texts.size())
            continue;
        std::string marked = MarkedText(c.ours, c.theirs, labels);
        bool isLast = c.id + 1 == result.texts.size();
        size_t grows = marked.size() - std::min(marked.size(), result.texts[c.id].size());
        if (!isLast && last + grows > kMaxOffset)
            continue;
        if (!isLast)
            last += grows;
        result.texts[c.id] = marked;
        c.marked = true;
    }
    return result;
}
