#include "eng_merge.h"

#include <algorithm>
#include <optional>

namespace {

using Text = std::optional<std::string>; // none: the version has no such entry

Text At(const std::vector<std::string> &texts, size_t k)
{
    return k < texts.size() ? Text(texts[k]) : std::nullopt;
}

} // namespace

MergeResult MergeTables(const std::vector<std::string> &base, const std::vector<std::string> &ours,
                        const std::vector<std::string> &theirs)
{
    size_t n = std::max({base.size(), ours.size(), theirs.size()});
    std::vector<Text> merged(n);
    std::vector<bool> conflict(n, false);
    for (size_t k = 0; k < n; ++k) {
        Text b = At(base, k), o = At(ours, k), t = At(theirs, k);
        if (o == t || t == b) {
            merged[k] = o;
        } else if (o == b) {
            merged[k] = t;
        } else {
            merged[k] = o;
            conflict[k] = true;
        }
    }
    // IDs are positions: an entry removed at the end on one side while the
    // other side has entries after it would leave a hole. It stays, with the
    // text ours, theirs or the base has, and counts as a conflict.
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
        if (conflict[k])
            result.conflicts.push_back(k);
    }
    for (size_t k = end; k < n; ++k)
        if (conflict[k])
            result.conflicts.push_back(k);
    return result;
}
