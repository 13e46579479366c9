// engtool diff: two ENG tables compared by entry ID, as diff(1) compares
// files: the entries that differ, as dump lines, and its exit codes.
#include <string>
#include <vector>

#include "commands.h"
#include "dump_text.h"
#include "entry_table.h"

namespace {

bool LoadTexts(const char *arg, std::vector<std::string> *texts)
{
    bool loaded = LoadForCommand(arg);
    if (loaded)
        for (size_t k = 0; k < EntryTable::Count(); ++k)
            texts->push_back(EntryTable::At(k));
    EntryTable::Clear();
    return loaded;
}

void AddLine(char sign, size_t k, const std::string &text, std::string &out)
{
    out += sign + EntryId(k) + "\t";
    DumpText(text, out);
    out += '\n';
}

} // namespace

int RunDiff(const char *oldArg, const char *newArg, bool countsOnly)
{
    if (IsStdout(oldArg) && IsStdout(newArg)) {
        Report("-", "stdin can be only one of the two tables");
        return kExitFailed;
    }
    std::vector<std::string> before, after;
    if (!LoadTexts(oldArg, &before) || !LoadTexts(newArg, &after))
        return kExitFailed;
    std::string lines;
    size_t changed = 0, added = 0, removed = 0;
    for (size_t k = 0; k < std::max(before.size(), after.size()); ++k) {
        if (k < before.size() && k < after.size()) {
            if (before[k] == after[k])
                continue;
            ++changed;
            AddLine('-', k, before[k], lines);
            AddLine('+', k, after[k], lines);
        } else if (k < before.size()) {
            ++removed;
            AddLine('-', k, before[k], lines);
        } else {
            ++added;
            AddLine('+', k, after[k], lines);
        }
    }
    bool differ = changed + added + removed > 0;
    std::string out;
    if (countsOnly) {
        out = InputName(oldArg) + " -> " + InputName(newArg) + ": " + std::to_string(changed) + " changed, " +
              std::to_string(added) + " added, " + std::to_string(removed) + " removed; " +
              std::to_string(before.size()) + " -> " + std::to_string(after.size()) + " entries\n";
    } else if (differ) {
        out = "--- " + InputName(oldArg) + "\n+++ " + InputName(newArg) + "\n" + lines;
    }
    if (!WriteStdout(out))
        return kExitFailed;
    return differ ? kExitFound : kExitOk;
}
