// engtool stats: how full each table is.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "eng_image.h"
#include "eng_layout.h"
#include "entry_table.h"

namespace {

// The bytes the 16-bit offsets reach: every text but the last must end
// within them, and the last must begin within them.
const uint64_t kReach = kMaxOffset + 1;

std::string StatsLine(const std::string &name)
{
    size_t n = EntryTable::Count(), empty = 0, last = 0;
    for (size_t k = 0; k < n; ++k) {
        size_t length = strlen(EntryTable::At(k));
        empty += length == 0;
        last = length + 1;
    }
    uint64_t used = PackedTableSize();
    std::string line = name + ": " + std::to_string(n) + (n == 1 ? " entry, " : " entries, ") + std::to_string(empty) +
                       " empty, " + std::to_string(used) + " bytes used, " +
                       std::to_string(used < kReach ? kReach - used : 0) + " left below 64 KiB";
    // Only the last text may run past the reach, and it must start within
    // it: the texts before it may still grow until it starts at kMaxOffset.
    uint64_t lastStart = used - last;
    std::string before;
    if (n >= 2 && used >= kReach && lastStart <= kMaxOffset)
        before = "can still grow by " + std::to_string(kMaxOffset - lastStart) + " bytes, until it starts at byte " +
                 std::to_string(kMaxOffset);
    if (used > kReach)
        line += " (the last entry, " + std::to_string(last) + " bytes from byte " + std::to_string(lastStart) +
                ", runs " + std::to_string(used - kReach) + " bytes past it" +
                (before.empty() ? "" : "; the texts before it " + before) + ")";
    else if (!before.empty())
        line += " (the texts before the last entry " + before + ")";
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
