// What each check of a PO message during po-import is handed: the run's
// names and options, and where its faults go.
#pragma once

#include <functional>
#include <string>

#include "commands.h"

// What a message is checked with: where it is and what the run allows.
struct ImportRun {
    const std::string &shown; // the PO file, as messages name it
    const char *engArg;
    const std::string &table; // the table's name in references
    const PoImportOptions &options;
};

// Reports a fault in a message (where, what), which fails the import.
using Fault = std::function<void(const std::string &, const std::string &)>;
