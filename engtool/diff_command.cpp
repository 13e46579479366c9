// engtool diff: two ENG tables compared by entry ID, as diff(1) compares
// files: the entries that differ, as dump lines, and its exit codes.
#include <string>
#include <vector>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "report.h"
#include "table_diff.h"
#include "entry_table.h"

namespace {

// Copies each text out of the shared EntryTable, with the vector index as the entry ID. The table
// is cleared even after a failed load, so the second call starts from an empty table.
bool LoadTexts(const char *arg, std::vector<std::string> *texts)
{
    bool loaded = LoadForCommand(arg);
    if (loaded)
        for (size_t k = 0; k < EntryTable::Count(); ++k)
            texts->push_back(EntryTable::At(k));
    EntryTable::Clear();
    return loaded;
}

} // namespace

int RunDiff(const char *oldArg, const char *newArg, bool countsOnly)
{
    // Both tables cannot come from stdin, since it can be read only once.
    if (IsStdout(oldArg) && IsStdout(newArg)) {
        Report("-", "stdin can be only one of the two tables");
        return kExitFailed;
    }
    std::vector<std::string> before, after;
    if (!LoadTexts(oldArg, &before) || !LoadTexts(newArg, &after))
        return kExitFailed;
    TableDiff diff = DiffTables(before, after);
    std::string out;
    if (countsOnly) {
        out = InputName(oldArg) + " -> " + InputName(newArg) + ": " + std::to_string(diff.changed) + " changed, " +
              std::to_string(diff.added) + " added, " + std::to_string(diff.removed) + " removed; " +
              std::to_string(before.size()) + " -> " + std::to_string(after.size()) + " entries\n";
    } else if (!diff.Same()) {
        out = "--- " + InputName(oldArg) + "\n+++ " + InputName(newArg) + "\n" + diff.lines;
    }
    if (!WriteStdout(out))
        return kExitFailed;
    // Output is written even when empty. The exit code is 1 whenever diff.Same() is false, also
    // with --stat, where the counts line is printed either way.
    return diff.Same() ? kExitOk : kExitFound;
}
