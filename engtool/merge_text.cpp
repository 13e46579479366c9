// The merged table as text with conflict markers, for engtool mergetool.
#include "merge_text.h"

#include <algorithm>

#include "entry_id.h"
#include "text_form.h"

namespace {

// Git's shortest conflict marker: MergedText never writes a shorter one, and IsMarker counts no
// shorter run.
const size_t kLeastMarker = 7;

// An entry's dump line, or nothing when that side has no such entry.
std::string Line(size_t id, const MergeText &text)
{
    if (!text)
        return "";
    std::string line = EntryId(id) + "\t";
    DumpText(*text, line);
    return line + "\n";
}

bool IsMarker(std::string_view line)
{
    if (line.empty() || std::string_view("<=>|").find(line[0]) == std::string_view::npos)
        return false;
    size_t n = 0;
    while (n < line.size() && line[n] == line[0])
        ++n;
    // A run of seven or more of one character counts when it ends the line or is followed by a
    // space or a CR, as in "<<<<<<< ours" or a CRLF line.
    return n >= kLeastMarker && (n == line.size() || line[n] == ' ' || line[n] == '\r');
}

} // namespace

std::string MergedText(const MergeResult &merged, const MergeLabels &labels)
{
    const size_t size = std::max(labels.markerSize, kLeastMarker);
    std::string text;
    auto conflict = merged.conflicts.begin();
    for (size_t k = 0; k < merged.texts.size(); ++k) {
        // Conflicts are walked in step with the entries, so the entry that the next conflict names
        // is written as a marked region in place of its line.
        if (conflict == merged.conflicts.end() || conflict->id != k) {
            text += Line(k, merged.texts[k]);
            continue;
        }
        text += std::string(size, '<') + " " + labels.ours + "\n" + Line(k, conflict->ours) + std::string(size, '=') +
                "\n" + Line(k, conflict->theirs) + std::string(size, '>') + " " + labels.theirs + "\n";
        ++conflict;
    }
    return text;
}

std::vector<size_t> MarkerLines(std::string_view text)
{
    std::vector<size_t> lines;
    size_t line = 1;
    for (size_t at = 0; at < text.size(); ++line) {
        size_t end = std::min(text.find('\n', at), text.size());
        if (IsMarker(text.substr(at, end - at)))
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}
