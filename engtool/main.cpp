// engtool: ENG files from the command line, over the editor's own table,
// reader and writer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "command_table.h"
#include "commands.h"
#include "host.h"
#include "report.h"

namespace {

const char kUsageEnd[] = "A FILE.eng, TEXT or IN.po of - is stdin; an OUT.eng or OUT.po of - is stdout.\n"
                         "engtool COMMAND --help tells more; engtool --version gives the version.\n";

std::string Synopsis(const Command &c)
{
    return std::string("engtool ") + c.name + " " + c.operands;
}

// COMMAND --help: its synopsis and details.
std::string Help(const Command &c)
{
    return "usage: " + Synopsis(c) + "\n" + c.details;
}

std::string Usage()
{
    std::string usage;
    for (const Command &c : Commands()) {
        // The first command's line starts with "usage: " and each later one with seven spaces, so
        // all synopses begin in the same column.
        std::string line = (usage.empty() ? "usage: " : "       ") + Synopsis(c);
        // Pads to column 52, with at least two spaces before the summary: a 20-character line
        // grows to 52, a 60-character one to 62.
        line.resize(std::max<size_t>(line.size() + 2, 52), ' ');
        usage += line + c.summary + "\n";
    }
    return usage + kUsageEnd;
}

// helpFor is either empty or a command name with a trailing space, so the hint reads "engtool
// --help" or "engtool merge --help"; the result is always kExitFailed.
int BadUsage(const std::string &why, const std::string &helpFor)
{
    fprintf(stderr, "engtool: %s (engtool %s--help shows the usage)\n", why.c_str(), helpFor.c_str());
    return kExitFailed;
}

const Command *FindCommand(const std::string &name)
{
    for (const Command &c : Commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

int UnknownCommand(const std::string &name)
{
    std::vector<std::string> names;
    for (const Command &c : Commands())
        names.push_back(c.name);
    std::string nearest = NearestWord(name, names);
    std::string why = "unknown command '" + name + "'";
    // A suggestion is added only when NearestWord returns a name.
    if (!nearest.empty())
        why += "; did you mean '" + nearest + "'?";
    return BadUsage(why, "");
}

bool Has(const std::vector<std::string> &options, const char *option)
{
    return std::find(options.begin(), options.end(), option) != options.end();
}

// The operand indexes below rely on Main having checked the operand count against the command's
// least and most; a name that none of the tests matches falls through to po-import.
int Run(const Command &c, const ParsedArgs &a)
{
    const std::vector<const char *> &o = a.operands;
    std::string name = c.name;
    if (name == "dump")
        return RunDump(o[0], Has(a.options, "--textconv"));
    if (name == "build")
        return RunBuild(o[0], o[1], Has(a.options, "--fold"));
    if (name == "check")
        return RunCheck(o[0]);
    if (name == "merge")
        return RunMerge(o);
    if (name == "diff")
        return RunDiff(o[0], o[1], Has(a.options, "--stat"));
    if (name == "stats")
        return RunStats(o);
    if (name == "po-export")
        return RunPoExport(o[0], o.size() > 1 ? o[1] : nullptr, OptionValue(a, "--name="));
    if (name == "git-setup")
        return RunGitSetup(Has(a.options, "--global"));
    if (name == "mergetool")
        return RunMergetool(o[0], o[1], o[2], o[3]);
    if (name == "status")
        return RunStatus(o, Has(a.options, "--json"));
    // Every po-import flag is read from the parsed options; --name= carries a value rather than a
    // flag.
    PoImportOptions options;
    options.skipStale = Has(a.options, "--skip-stale");
    options.escapesAsIs = Has(a.options, "--escapes-as-is");
    options.formatsAsIs = Has(a.options, "--formats-as-is");
    options.fold = Has(a.options, "--fold");
    options.list = Has(a.options, "--list");
    options.name = OptionValue(a, "--name=");
    return RunPoImport(o[0], o[1], o[2], options);
}

int Main(int argc, char **argv)
{
    if (argc < 2)
        return BadUsage("no command", "");
    std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        // "help NAME" shows that command's help, and "help" alone shows the full usage; an unknown
        // NAME is reported with a suggestion.
        const Command *c = argc > 2 ? FindCommand(argv[2]) : nullptr;
        if (argc > 2 && c == nullptr)
            return UnknownCommand(argv[2]);
        std::string text = c == nullptr ? Usage() : Help(*c);
        fputs(text.c_str(), stdout);
        return kExitOk;
    }
    if (first == "--version") {
        fputs("engtool " LEXIVANE_VERSION "\n", stdout);
        return kExitOk;
    }
    const Command *c = FindCommand(first);
    if (c == nullptr)
        return first[0] == '-' ? BadUsage("unknown option '" + first + "'", "") : UnknownCommand(first);
    // Everything after the command name is parsed against that command's own option list.
    ParsedArgs parsed = ParseArgs(argc - 2, argv + 2, c->options);
    std::string helpFor = first + " ";
    // --help is checked before unknown options and the operand count, so it works even when they
    // are wrong.
    if (parsed.help) {
        fputs(Help(*c).c_str(), stdout);
        return kExitOk;
    }
    if (!parsed.unknownOption.empty())
        return BadUsage("unknown option '" + parsed.unknownOption + "' for " + first, helpFor);
    if (parsed.operands.size() < c->least || parsed.operands.size() > c->most)
        return BadUsage("wrong number of arguments for " + first + "; usage: " + Synopsis(*c), helpFor);
    return Run(*c, parsed);
}

} // namespace

// SetUpHost runs before any command, and ReportLeftOut runs after whichever path Main returns by,
// while Main's exit code is kept.
int EngtoolMain(int argc, char **argv)
{
    SetUpHost();
    int code = Main(argc, argv);
    ReportLeftOut();
    return code;
}

#ifndef _WIN32
// On Windows the host's wmain() calls EngtoolMain, with the arguments in UTF-8.
int main(int argc, char **argv)
{
    return EngtoolMain(argc, argv);
}
#endif
