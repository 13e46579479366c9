// engtool: ENG files from the command line, over the editor's own table,
// reader and writer.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "host.h"

namespace {

const char kUsage[] = "usage: engtool dump FILE.eng                 the entries as text, one line each\n"
                      "       engtool build TEXT OUT.eng            the reverse of dump\n"
                      "       engtool check FILE.eng                how the file differs from the packed form\n"
                      "       engtool po-export FILE.eng [OUT.po]   a gettext PO template of the entries\n"
                      "       engtool po-import FILE.eng IN.po OUT.eng\n"
                      "                                             the translated messages into the entries\n"
                      "A TEXT, OUT.eng or OUT.po of - is stdin or stdout.\n";

int BadUsage(const std::string &why)
{
    Report("engtool", why + " (engtool --help shows the commands)");
    return kExitFailed;
}

} // namespace

int main(int argc, char **argv)
{
    UseBinaryStdio();
    // With no command there is nothing to run; this exits 2, like any bad usage.
    if (argc < 2)
        return BadUsage("no command");
    std::string command = argv[1];
    // args counts only the operands after the command name, and arg points at the first of them.
    int args = argc - 2;
    char **arg = argv + 2;
    if (command == "--help" || command == "-h" || command == "help") {
        fputs(kUsage, stdout);
        return kExitOk;
    }
    // Each command runs only with its exact operand count (po-export takes one or two). Any other
    // count falls through to the loop below.
    if (command == "dump" && args == 1)
        return RunDump(arg[0]);
    if (command == "build" && args == 2)
        return RunBuild(arg[0], arg[1]);
    if (command == "check" && args == 1)
        return RunCheck(arg[0]);
    if (command == "po-export" && (args == 1 || args == 2))
        return RunPoExport(arg[0], args == 2 ? arg[1] : nullptr);
    if (command == "po-import" && args == 3)
        return RunPoImport(arg[0], arg[1], arg[2]);
    // A known command that reaches this point had the wrong count, which gets its own message
    // instead of "unknown command".
    for (const char *known : {"dump", "build", "check", "po-export", "po-import"})
        if (command == known)
            return BadUsage("wrong number of arguments for " + command);
    return BadUsage("unknown command '" + command + "'");
}
