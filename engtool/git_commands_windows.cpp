// Builds for Windows: the commands that run git or an editor, and status,
// which reads PO files, only say that they are not part of it; check and
// dump --textconv say nothing about git's set-up.
#include "commands.h"
#include "git_setup_note.h"
#include "report.h"

int RunGitSetup(bool)
{
    Report("engtool", "git-setup is not part of this build");
    return kExitFailed;
}

int RunMergetool(const char *, const char *, const char *, const char *)
{
    Report("engtool", "mergetool is not part of this build");
    return kExitFailed;
}

int RunStatus(const std::vector<const char *> &, bool)
{
    Report("engtool", "status is not part of this build (it needs libgettextpo)");
    return kExitFailed;
}

std::string GitSetUpNoteForFile(const std::string &)
{
    return "";
}

std::string GitSetUpNoteForTextconv()
{
    return "";
}
