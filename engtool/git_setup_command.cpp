// engtool git-setup: the diff driver, merge driver and merge tool for ENG
// files written into the repository's (or the user's) git config, through
// git config itself; the attributes that send ENG files to them checked.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_output.h"
#include "commands.h"
#include "git_settings.h"
#include "report.h"

namespace {

// How many paths one git check-attr is given.
const size_t kPathsPerCall = 500;

ChildResult Git(std::vector<std::string> args)
{
    args.insert(args.begin(), "git");
    return RunCapturing(args);
}

// The strings of git's -z output, each ended by a zero byte.
std::vector<std::string> Split(const std::string &out, char end = '\0')
{
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t next; (next = out.find(end, at)) != std::string::npos; at = next + 1)
        parts.push_back(out.substr(at, next - at));
    return parts;
}

// How git-setup names this engtool in the settings: `engtool` when that is
// what PATH finds, else its own path.
std::string EngtoolWord()
{
    char self[PATH_MAX];
    if (realpath("/proc/self/exe", self) == nullptr)
        return "engtool";
    std::string found = FindOnPath("engtool");
    char resolved[PATH_MAX];
    if (!found.empty() && realpath(found.c_str(), resolved) != nullptr && std::string(resolved) == self)
        return "engtool";
    return ShellWord(self);
}

// Sets each setting that does not already hold its value; a line for each
// in *said. False after a report.
bool WriteSettings(const std::string &scope, std::string *said)
{
    for (const GitSetting &s : GitSettings(EngtoolWord())) {
        std::vector<std::string> now = Split(Git({"config", scope, "-z", "--get-all", s.key}).out);
        if (now.size() == 1 && now[0] == s.value)
            continue;
        ChildResult set = RunCapturing({"git", "config", scope, "--replace-all", s.key, s.value}, true);
        if (!set.started || set.code != 0) {
            Report("git config " + scope + " " + s.key, "failed (its reason above, if git gave one)");
            return false;
        }
        std::string was;
        for (const std::string &v : now)
            was += (was.empty() ? "" : ", ") + v;
        *said += (now.empty() ? "  set " : "  changed ") + s.key + " = " + s.value +
                 (now.empty() ? "" : " (was " + was + ")") + "\n";
    }
    return true;
}

// The config file the settings are in, as git names it.
std::string ConfigFile(const std::string &scope)
{
    std::vector<std::string> parts = Split(
        Git({"config", scope, "--show-origin", "-z", "--get", std::string("diff.") + kEngDriver + ".textconv"}).out);
    const std::string prefix = "file:";
    if (!parts.empty() && parts[0].rfind(prefix, 0) == 0)
        return parts[0].substr(prefix.size());
    return scope == "--global" ? "your global git config" : "the repository's git config";
}

// The ENG files of the work tree that git does not send to the drivers
// (every tracked *.eng, or a file of that name when none is tracked).
std::vector<std::string> FilesWithoutAttributes(const std::string &top, size_t *checked)
{
    std::vector<std::string> paths = Split(Git({"-C", top, "ls-files", "-z", "--", "*.eng"}).out);
    if (paths.empty())
        paths.push_back("strings.eng");
    *checked = paths.size();
    std::vector<std::string> lacking;
    for (size_t first = 0; first < paths.size(); first += kPathsPerCall) {
        std::vector<std::string> args = {"-C", top, "check-attr", "-z", "diff", "merge", "--"};
        for (size_t k = first; k < paths.size() && k < first + kPathsPerCall; ++k)
            args.push_back(paths[k]);
        // PATH, attribute, value: two lines for each path, diff then merge.
        std::vector<std::string> out = Split(Git(args).out);
        for (size_t k = 0; k + 5 < out.size(); k += 6)
            if (out[k + 2] != kEngDriver || out[k + 5] != kEngDriver)
                lacking.push_back(out[k]);
    }
    return lacking;
}

// What is said of the attributes: that they are in place, or the line to add.
std::string AttributesAdvice(const std::string &top)
{
    const std::string line = kEngAttributes;
    const std::string add = "    echo '" + line + "' >> .gitattributes\n";
    if (top.empty())
        return ".gitattributes: each repository needs the line \"" + line +
               "\" (commit it, so that every clone has it):\n" + add;
    size_t checked = 0;
    std::vector<std::string> lacking = FilesWithoutAttributes(top, &checked);
    if (lacking.empty())
        return ".gitattributes: the attributes \"diff=eng merge=eng\" are in place (" + std::to_string(checked) +
               (checked == 1 ? " ENG file" : " ENG files") + " checked)\n";
    std::string which =
        lacking.size() == 1 && checked == 1 && lacking[0] == "strings.eng"
            ? "ENG files lack"
            : lacking[0] + (lacking.size() > 1 ? " and " + std::to_string(lacking.size() - 1) + " other ENG files lack"
                                               : " lacks");
    return ".gitattributes: " + which + " \"diff=eng merge=eng\"; add this line at the top of the work tree (" + top +
           ") and commit it, so that every clone has it:\n" + add;
}

// git keeps the text forms textconv made in a notes ref; those made before
// the set-up may hold its note, so the cache is dropped and made anew.
std::string DropTextconvCache()
{
    const std::string ref = std::string("refs/notes/textconv/") + kEngDriver;
    if (Git({"rev-parse", "-q", "--verify", ref}).code != 0)
        return "";
    if (Git({"update-ref", "-d", ref}).code != 0)
        return "";
    return "  dropped git's cache of the text forms (" + ref + "); git makes them anew\n";
}

} // namespace

int RunGitSetup(bool global)
{
    ChildResult gitDir = Git({"rev-parse", "--git-dir"});
    if (!gitDir.started) {
        Report("git", "cannot be run (is it installed, and on PATH?)");
        return kExitFailed;
    }
    bool inRepository = gitDir.code == 0;
    if (!global && !inRepository) {
        Report("", "not in a git repository: run git-setup inside one, or with --global for every repository "
                   "of yours");
        return kExitFailed;
    }
    const std::string scope = global ? "--global" : "--local";
    std::string said;
    if (!WriteSettings(scope, &said))
        return kExitFailed;
    if (!said.empty() && inRepository)
        said += DropTextconvCache();
    std::string file = ConfigFile(scope);
    std::string out = said.empty() ? file + ": nothing changed; ENG files' diff driver, merge driver and merge tool "
                                            "are set up there\n"
                                   : file + ":\n" + said;
    std::string top;
    if (inRepository) {
        top = Git({"rev-parse", "--show-toplevel"}).out;
        if (!top.empty() && top.back() == '\n')
            top.pop_back();
    }
    if (inRepository && top.empty())
        out += ".gitattributes: a bare repository has no work tree to check\n";
    else
        out += AttributesAdvice(top);
    out += std::string("Resolve an ENG file's conflicts with: git mergetool --tool=") + kEngMergeTool + " -- '*.eng'\n";
    return WriteStdout(out) ? kExitOk : kExitFailed;
}
