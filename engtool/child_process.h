// The other programs engtool runs, git and the user's editor: each from an
// argument vector, never from a shell line built out of names.
#pragma once

#include <string>
#include <vector>

struct ChildResult {
    bool started = false; // the program was found and started
    int code = -1;        // its exit code; -1 when a signal ended it
    std::string out;      // its stdout, when captured
};

// Runs the program args[0] (searched on PATH) with its stdout captured,
// stdin from /dev/null and stderr thrown away unless keepStderr.
ChildResult RunCapturing(const std::vector<std::string> &args, bool keepStderr = false);

// Runs it on engtool's own streams (an editor on the terminal), and waits.
ChildResult RunAttached(const std::vector<std::string> &args);

// The first executable file of this name in a folder of PATH; "" when none.
std::string FindOnPath(const std::string &name);
