// The heart of po-import, apart from its files, so that a fuzz target can
// drive it: a PO text checked against the loaded EntryTable, and its
// translations put in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "commands.h"

struct Tally {
    size_t translated = 0, fuzzy = 0, untranslated = 0, stale = 0;
    size_t noMessage = 0; // entries that no message names
    size_t refused = 0;   // messages with a fault: an unknown entry, a character outside Windows-1252, ...
    // With PoImportOptions::list: a line for each message left out and each
    // entry with no message, "PLACE: entry NNNN: why".
    std::vector<std::string> listed;
};

// poArg and engArg name the files in messages. On false everything wrong has
// been reported and the table may hold some of the translations.
bool ImportPoText(const std::string &poText, const char *poArg, const char *engArg, const PoImportOptions &options,
                  Tally *tally);
bool ImportPoText(const std::string &poText, const char *poArg, const char *engArg, bool skipStale, Tally *tally);
