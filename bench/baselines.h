// What each measured operation costs at the least, done plainly over POSIX
// and plain arrays: the baselines the figures are set against.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// What a load costs at the least: one read(), one malloc + memcpy per entry
// into a plain array.
struct PlainTable {
    char **entries = nullptr;
    size_t count = 0;

    void Free()
    {
        for (size_t k = 0; k < count; ++k)
            free(entries[k]);
        free(entries);
        entries = nullptr;
        count = 0;
    }
};

bool PlainLoad(const char *path, PlainTable &table);

// What a safe save costs at the least: the finished bytes written to a
// temporary file, fsync'ed and renamed over the target; with syncDirectory,
// the directory is synced after the rename.
bool PlainSave(const std::string &target, const std::string &bytes, bool syncDirectory);

// What a save into the file itself costs at the least when a crash must not
// cost the old bytes: a copy of them written under a temporary name,
// fsync'ed, renamed and the directory fsync'ed, the new bytes written over
// the file from the start, the rest cut off, fsync'ed, the copy removed.
bool PlainWriteInPlace(const std::string &target, const std::string &bytes);

// The cheapest refill of a list: the table's rows copied into strings.
void PlainRefill(std::vector<std::string> &rows);

// The cheapest reading of the text form: each line's text after the tab
// copied as it stands into a plain array, nothing unescaped or decoded.
bool PlainSplit(const std::string &text, PlainTable &table);

} // namespace bench
