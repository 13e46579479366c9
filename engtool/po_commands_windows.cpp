// Builds without gettext's library: the PO commands only say so.
#include "commands.h"
#include "report.h"

int RunPoExport(const char *, const char *, const char *)
{
    Report("engtool", "po-export is not part of this build (it needs libgettextpo)");
    return kExitFailed;
}

int RunPoImport(const char *, const char *, const char *, const PoImportOptions &)
{
    Report("engtool", "po-import is not part of this build (it needs libgettextpo)");
    return kExitFailed;
}
