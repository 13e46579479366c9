// engtool mergetool: git mergetool's tool for ENG files. The three tables
// merged by entry ID into a text of dump lines with conflict markers, the
// user's editor on it, and the text built back into MERGED once it builds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "entry_table.h"
#include "merge_text.h"
#include "report.h"
#include "table_merge.h"

namespace {

// The texts of the ENG file named on the command line; false after a report.
bool LoadTexts(const char *arg, std::vector<std::string> *texts)
{
    bool loaded = LoadForCommand(arg);
    for (size_t k = 0; loaded && k < EntryTable::Count(); ++k)
        texts->push_back(EntryTable::At(k));
    EntryTable::Clear();
    return loaded;
}

// The editor as git picks it for its own texts, but for core.editor and
// VISUAL: $GIT_EDITOR, $EDITOR, then Debian's editor, then vi.
std::string EditorCommand()
{
    for (const char *name : {"GIT_EDITOR", "EDITOR"}) {
        const char *value = getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return FindOnPath("editor").empty() ? "vi" : "editor";
}

// Runs the editor on the file as git does: the configured command through
// the shell, the file an argument after it, never part of the line.
// false after a report.
bool Edit(const std::string &file, const std::string &shown)
{
    std::string editor = EditorCommand();
    ChildResult run = RunAttached({"sh", "-c", editor + " \"$@\"", editor, file});
    if (run.started && run.code == 0)
        return true;
    Report(shown, "the editor (" + editor + ") " +
                      (!run.started   ? std::string("could not be started")
                       : run.code < 0 ? std::string("was ended by a signal")
                                      : "exited with code " + std::to_string(run.code)) +
                      "; giving up");
    return false;
}

// A new file in the temporary folder holding the text; "" after a report.
std::string WriteTemporary(const char *mergedArg, const std::string &text)
{
    const char *tmpdir = getenv("TMPDIR");
    std::string name = mergedArg;
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    std::string path =
        std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/" + name + ".merge-XXXXXX.txt";
    int fd = mkstemps(path.data(), 4);
    bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0 && close(fd) != 0)
        written = false;
    if (!written) {
        if (fd >= 0)
            unlink(path.c_str());
        Report(path, "the merged text cannot be written there");
        return "";
    }
    return path;
}

// Each conflict marker left in the text, reported; true when there is none.
bool NoMarkersLeft(const std::string &path)
{
    std::string text;
    if (!ReadTextForCommand(path.c_str(), &text))
        return false;
    std::vector<size_t> lines = MarkerLines(text);
    for (size_t line : lines)
        Report(path + ":" + std::to_string(line),
               "a conflict marker is left: keep the line of the side you want (or write the entry anew) and "
               "delete the markers");
    return lines.empty();
}

// Asks on stderr, answered on stdin: anything but n or N (or no answer at
// all, at the end of the input) edits again.
bool AskEditAgain()
{
    fputs("engtool: edit the text again? [Y/n] ", stderr);
    fflush(stderr);
    char answer[64];
    if (fgets(answer, sizeof answer, stdin) == nullptr) {
        fputs("\n", stderr);
        return false;
    }
    return answer[0] != 'n' && answer[0] != 'N';
}

} // namespace

int RunMergetool(const char *baseArg, const char *localArg, const char *remoteArg, const char *mergedArg)
{
    std::vector<std::string> base, local, remote;
    // git mergetool gives an empty BASE when there is no common ancestor: an
    // empty file is a table of no entries.
    if (!LoadTexts(baseArg, &base) || !LoadTexts(localArg, &local) || !LoadTexts(remoteArg, &remote))
        return kExitFailed;
    const MergeLabels labels;
    const MergeResult merged = MergeTables(base, local, remote, labels);
    const std::string path = WriteTemporary(mergedArg, MergedText(merged, labels));
    if (path.empty())
        return kExitFailed;
    fprintf(stderr,
            "engtool: %s: %zu conflicting entr%s between markers in %s; keep the line of the side you want in "
            "each, delete the markers, save and quit the editor\n",
            mergedArg, merged.conflicts.size(), merged.conflicts.size() == 1 ? "y" : "ies", path.c_str());
    // Every error of each try is told: the text is the user's to mend.
    ReportEveryError();
    while (Edit(path, mergedArg)) {
        if (NoMarkersLeft(path) && RunBuild(path.c_str(), mergedArg, false) == kExitOk) {
            unlink(path.c_str());
            fprintf(stderr, "engtool: %s: built from the merged text\n", mergedArg);
            return kExitOk;
        }
        if (!AskEditAgain())
            break;
    }
    Report(mergedArg, "left as it was; the merged text as last edited is in " + path);
    return kExitFound;
}
