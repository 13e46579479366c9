// engtool merge: the merge driver a version control system calls with the
// common ancestor, our version (which gets the result) and theirs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "entry_id.h"
#include "report.h"
#include "text_form.h"
#include "table_merge.h"
#include "entry_table.h"

namespace {

// How much of a text a conflict's line shows, in bytes of the entry, and
// how much of that comes before the first difference.
const size_t kShownBytes = 30;
const size_t kContextBytes = 10;

// The texts of the ENG file named on the command line; false after a report.
bool LoadTexts(const char *arg, std::vector<std::string> *texts)
{
    if (!LoadForCommand(arg))
        return false;
    for (size_t k = 0; k < EntryTable::Count(); ++k)
        texts->push_back(EntryTable::At(k));
    return true;
}

// A placeholder the version control system left as it stands (git before
// 2.44 knows no %X and %Y) counts as not given.
const char *Given(const char *arg)
{
    return arg != nullptr && !(arg[0] == '%' && arg[1] != '\0' && arg[2] == '\0') ? arg : nullptr;
}

// A text as a dump shows it, shortened, in quotes: from a little before
// where it first differs from the other side's, so that two long texts that
// begin alike still show how they differ.
std::string Shown(const MergeText &text, const MergeText &other)
{
    if (!text)
        return "(no such entry)";
    size_t start = 0;
    if (other) {
        size_t same = 0;
        while (same < text->size() && same < other->size() && (*text)[same] == (*other)[same])
            ++same;
        start = same > kContextBytes ? same - kContextBytes : 0;
    }
    std::string shown = start > 0 ? "\"..." : "\"";
    DumpText(text->substr(start, kShownBytes), shown);
    return shown + (text->size() > start + kShownBytes ? "...\"" : "\"");
}

// What the two sides did to a conflicting entry.
std::string WhatHappened(const MergeConflict &c)
{
    if (!c.base)
        return "appended on both sides";
    if (!c.ours)
        return c.theirs == c.base ? "removed on ours while theirs has entries after it"
                                  : "removed on ours, changed on theirs";
    if (!c.theirs)
        return c.ours == c.base ? "removed on theirs while ours has entries after it"
                                : "changed on ours, removed on theirs";
    return "changed differently on both sides";
}

// The text file beside the merged one that gets theirs' side of the
// conflicts the table had no room to mark, as dump lines.
std::string AsideFile(const std::string &shown)
{
    return shown + ".theirs.txt";
}

std::string AsideText(const std::string &shown, const MergeResult &merged, const MergeLabels &labels)
{
    std::string text = "# engtool merge: the entries of " + shown +
                       " below were changed on both sides, and the file has no room for both texts in them: it "
                       "keeps ours (" +
                       labels.ours + "); here is theirs (" + labels.theirs +
                       "), a line per entry as engtool dump writes it\n";
    for (const MergeConflict &c : merged.conflicts) {
        if (c.marked || c.id >= merged.texts.size())
            continue;
        text += EntryId(c.id) + "\t";
        if (c.theirs)
            DumpText(*c.theirs, text);
        text += "\n";
    }
    return text;
}

// The marker size and labels among the operands (git's %L %X %Y); false
// after a report.
bool ReadLabels(const std::vector<const char *> &operands, MergeLabels *labels)
{
    if (operands.size() > 4 && Given(operands[4]) != nullptr) {
        char *end = nullptr;
        unsigned long size = strtoul(operands[4], &end, 10);
        if (*end != '\0' || size == 0 || size > 100) {
            Report(operands[4], "not a conflict marker size (git's %L: a number from 1 to 100)");
            return false;
        }
        labels->markerSize = size;
    }
    if (operands.size() > 6) {
        if (Given(operands[5]) != nullptr)
            labels->ours = operands[5];
        if (Given(operands[6]) != nullptr)
            labels->theirs = operands[6];
    }
    return true;
}

// A line on stderr for each conflict; true when some of theirs go aside.
bool ReportConflicts(const std::string &shown, const MergeResult &merged)
{
    bool aside = false;
    for (const MergeConflict &c : merged.conflicts) {
        std::string line = "engtool: " + shown + ": " + EntryName(c.id) + ": " + WhatHappened(c) + ": ours " +
                           Shown(c.ours, c.theirs) + ", theirs " + Shown(c.theirs, c.ours) + "; ";
        if (c.marked) {
            line += "both kept in the entry between conflict markers\n";
        } else if (c.id < merged.texts.size()) {
            line += std::string("no room for both in the file: it keeps ") +
                    (c.ours ? "ours" : "theirs (ours has no such entry)") + ", theirs is in " + AsideFile(shown) + "\n";
            aside = true;
        } else {
            line += "ours kept\n";
        }
        fputs(line.c_str(), stderr);
    }
    return aside;
}

} // namespace

int RunMerge(const std::vector<const char *> &operands)
{
    const char *baseArg = operands[0], *oursArg = operands[1], *theirsArg = operands[2];
    const char *name = operands.size() > 3 ? Given(operands[3]) : nullptr;
    MergeLabels labels;
    if (!ReadLabels(operands, &labels))
        return kExitFailed;
    std::vector<std::string> base, ours, theirs;
    // Ours is read last, so that the save over it finds out whether it has
    // changed since.
    if (!LoadTexts(baseArg, &base) || !LoadTexts(theirsArg, &theirs) || !LoadTexts(oursArg, &ours)) {
        EntryTable::Clear();
        return kExitFailed;
    }
    MergeResult merged = MergeTables(base, ours, theirs, labels);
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
    bool aside = ReportConflicts(shown, merged);
    if (aside && !SaveBytesForCommand(AsideFile(shown).c_str(), AsideText(shown, merged, labels)))
        return kExitFailed;
    return merged.conflicts.empty() ? kExitOk : kExitFound;
}
