// engtool build: the reverse of dump, a text of dump lines saved as an ENG
// file.
#include <string>
#include <vector>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "entry_id.h"
#include "entry_table.h"
#include "report.h"
#include "text_form.h"

int RunBuild(const char *textArg, const char *engArg, bool fold)
{
    std::string text;
    if (!ReadTextForCommand(textArg, &text))
        return kExitFailed;
    std::vector<FoldedLine> folds;
    auto report = [&](const ParseError &error) {
        std::string where = InputName(textArg) + ":" + std::to_string(error.line);
        if (error.column > 0)
            where += ":" + std::to_string(error.column);
        Report(where, error.message);
    };
    if (!ParseDump(text, report, fold ? &folds : nullptr))
        return kExitFailed;
    // What was folded is told whether or not the save succeeds: it is what
    // the table would hold.
    for (const FoldedLine &f : folds)
        Warn(InputName(textArg) + ":" + std::to_string(f.line), EntryName(f.entry) + ": folded " + f.list);
    bool saved = SaveForCommand(engArg);
    EntryTable::Clear();
    return saved ? kExitOk : kExitFailed;
}
