// engtool's command line: a command, its options and its operands, in the
// manner of git and msgfmt (--help and --version, "--" ends the options).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The word among known nearest to word (fewest letters added, removed or
// changed), or "" when none is near enough to be what was meant.
std::string NearestWord(const std::string &word, const std::vector<std::string> &known);

struct ParsedArgs {
    std::vector<std::string> options; // as given, e.g. "--textconv"; a value after its '='
    std::vector<const char *> operands;
    bool help = false;
    std::string unknownOption; // the first option not among the allowed ones
};

// Splits a command's arguments: "--help" or "-h" asks for help, an argument
// starting with "-" (but "-" itself) is an option until "--", and the rest
// are operands. An allowed option that ends in '=' ("--name=") takes a value,
// as "--name=VALUE" or "--name VALUE"; it is kept as "--name=VALUE". Such an
// option without its value is an unknown option.
ParsedArgs ParseArgs(int count, char **args, const std::vector<std::string> &allowed);

// The value of an option that takes one ("--name="), or null when not given;
// the last one given counts.
const char *OptionValue(const ParsedArgs &parsed, const std::string &option);
