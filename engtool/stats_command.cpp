// engtool stats: how full each table is.
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "entry_table.h"

namespace {

// The bytes the 16-bit offsets reach: every text but the last must end
// within them, and the last must begin within them.
const size_t kReach = 0x10000;

std::string StatsLine(const std::string &name)
{
    size_t n = EntryTable::Count(), empty = 0, used = 2 * n, last = 0;
    for (size_t k = 0; k < n; ++k) {
        size_t length = strlen(EntryTable::At(k));
        empty += length == 0;
        used += length + 1;
        last = length + 1;
    }
    std::string line = name + ": " + std::to_string(n) + (n == 1 ? " entry, " : " entries, ") + std::to_string(empty) +
                       " empty, " + std::to_string(used) + " bytes used, " +
                       std::to_string(used < kReach ? kReach - used : 0) + " left below 64 KiB";
    if (used > kReach)
        line += " (the last entry, " + std::to_string(last) + " bytes, runs " + std::to_string(used - kReach) +
                " bytes past it)";
    return line + "\n";
}

} // namespace

int RunStats(const std::vector<const char *> &files)
{
    std::string out;
    int code = kExitOk;
    for (const char *arg : files) {
        if (LoadForCommand(arg))
            out += StatsLine(InputName(arg));
        else
            code = kExitFailed;
        EntryTable::Clear();
    }
    return WriteStdout(out) ? code : kExitFailed;
}
