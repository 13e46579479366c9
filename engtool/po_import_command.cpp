// engtool po-import: a PO file's translations put into an ENG file, with a
// line that counts what was translated and what was left out.
#include <cstdio>
#include <cstring>
#include <string>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "entry_table.h"
#include "po_import.h"
#include "report.h"

int RunPoImport(const char *engArg, const char *poArg, const char *outArg, const PoImportOptions &options)
{
    if (strcmp(engArg, "-") == 0 && strcmp(poArg, "-") == 0) {
        Report("", "FILE.eng and IN.po cannot both be stdin (-)");
        return kExitFailed;
    }
    if (options.list)
        ReportEveryError();
    if (!LoadForCommand(engArg))
        return kExitFailed;
    std::string poText;
    Tally tally;
    bool ok = ReadTextForCommand(poArg, &poText) && ImportPoText(poText, poArg, engArg, options, &tally) &&
              SaveForCommand(outArg);
    size_t n = EntryTable::Count();
    EntryTable::Clear();
    if (!ok)
        return kExitFailed;
    // With the file on stdout, the list and the count go to stderr.
    bool toStdout = IsStdout(outArg);
    FILE *out = toStdout ? stderr : stdout;
    for (const std::string &line : tally.listed)
        fprintf(out, "%s\n", line.c_str());
    fprintf(out,
            "%s: %zu of %zu entries translated (%zu fuzzy, %zu untranslated and %zu stale messages left out; %zu "
            "entries with no message)\n",
            toStdout ? "<stdout>" : outArg, tally.translated, n, tally.fuzzy, tally.untranslated, tally.stale,
            tally.noMessage);
    return kExitOk;
}
