// engtool merge: the merge driver a version control system calls with the
// common ancestor, our version (which gets the result) and theirs.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "dump_text.h"
#include "eng_merge.h"
#include "entry_table.h"

namespace {

// The texts of the ENG file named on the command line; false after a report.
bool LoadTexts(const char *arg, std::vector<std::string> *texts)
{
    if (!LoadForCommand(arg))
        return false;
    for (size_t k = 0; k < EntryTable::Count(); ++k)
        texts->push_back(EntryTable::At(k));
    return true;
}

} // namespace

int RunMerge(const char *baseArg, const char *oursArg, const char *theirsArg, const char *name)
{
    std::vector<std::string> base, ours, theirs;
    // Ours is read last, so that the save over it finds out whether it has
    // changed since.
    if (!LoadTexts(baseArg, &base) || !LoadTexts(theirsArg, &theirs) || !LoadTexts(oursArg, &ours)) {
        EntryTable::Clear();
        return kExitFailed;
    }
    MergeResult merged = MergeTables(base, ours, theirs);
    EntryTable::Clear();
    for (const std::string &text : merged.texts) {
        char *entry = EntryTable::CopyText(text.data(), text.size());
        if (entry == nullptr || !EntryTable::Append(entry)) {
            EntryTable::Clear();
            Report(oursArg, "not enough memory for the merged entries");
            return kExitFailed;
        }
    }
    bool saved = SaveForCommand(oursArg);
    EntryTable::Clear();
    if (!saved)
        return kExitFailed;
    std::string shown = name != nullptr ? name : oursArg;
    for (size_t k : merged.conflicts) {
        std::string line =
            "engtool: " + shown + ": entry " + EntryId(k) + ": changed differently on both sides; ours kept\n";
        fputs(line.c_str(), stderr);
    }
    return merged.conflicts.empty() ? kExitOk : kExitFound;
}
