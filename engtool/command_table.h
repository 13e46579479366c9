// The commands engtool knows: each one's name, operands, options and help,
// in the order the usage lists them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct Command {
    const char *name;
    const char *operands;
    const char *summary;
    std::vector<std::string> options;
    size_t least, most;  // operands
    const char *details; // the rest of COMMAND --help
};

const std::vector<Command> &Commands();
