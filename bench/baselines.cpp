#include "baselines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "entry_table.h"
#include "workloads.h"

namespace bench {

namespace {

size_t U16(const unsigned char *p)
{
    return static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8);
}

} // namespace

bool PlainLoad(const char *path, PlainTable &table)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
    unsigned char *image = static_cast<unsigned char *>(malloc(size));
    bool ok = image != nullptr && read(fd, image, size) == static_cast<ssize_t>(size);
    close(fd);
    size_t n = ok ? U16(image) >> 1 : 0;
    table.entries = static_cast<char **>(malloc(n * sizeof(char *)));
    for (size_t k = 0; k < n; ++k) {
        const unsigned char *text = image + U16(image + 2 * k);
        size_t bytes = strlen(reinterpret_cast<const char *>(text)) + 1;
        char *copy = static_cast<char *>(malloc(bytes));
        memcpy(copy, text, bytes);
        table.entries[k] = copy;
    }
    table.count = n;
    free(image);
    return ok;
}

// What a safe save costs at the least: the finished bytes written to a
// temporary file, fsync'ed and renamed over the target; with syncDirectory,
// the directory is synced after the rename.
bool PlainSave(const std::string &target, const std::string &bytes, bool syncDirectory)
{
    std::string temp = target + ".plain";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (ok && syncDirectory) {
        int dir = open(tempDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = dir >= 0 && fsync(dir) == 0;
        if (dir >= 0)
            close(dir);
    }
    return ok;
}

// What a save into the file itself costs at the least when a crash must not
// cost the old bytes: they are read and written to a copy under a temporary
// name, fsync'ed, renamed to the copy's name and the directory fsync'ed, so
// that the copy is whole or absent; then the new bytes go over the file from
// the start, the rest is cut off, fsync'ed, and the copy removed.
bool PlainWriteInPlace(const std::string &target, const std::string &bytes)
{
    int fd = open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    std::string old;
    bool ok = fstat(fd, &st) == 0;
    if (ok) {
        old.resize(static_cast<size_t>(st.st_size));
        ok = pread(fd, old.data(), old.size(), 0) == static_cast<ssize_t>(old.size());
    }
    const std::string temp = target + ".copy-temp", copy = target + ".copy";
    int copyFd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ok = ok && copyFd >= 0 && write(copyFd, old.data(), old.size()) == static_cast<ssize_t>(old.size());
    ok = ok && fsync(copyFd) == 0;
    if (copyFd >= 0)
        ok = close(copyFd) == 0 && ok;
    ok = ok && rename(temp.c_str(), copy.c_str()) == 0;
    int dir = open(tempDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dir >= 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    ok = ok && pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    return unlink(copy.c_str()) == 0 && ok;
}

// The cheapest refill of a list: the rows copied into strings.
void PlainRefill(std::vector<std::string> &rows)
{
    rows.clear();
    size_t n = EntryTable::Count();
    for (size_t k = 0; k < n; ++k)
        rows.emplace_back(EntryTable::At(k));
    benchmark::DoNotOptimize(rows.data());
}

// The cheapest reading of the text form: each line's text after the tab
// copied as it stands into a plain array, nothing unescaped or decoded.
bool PlainSplit(const std::string &text, PlainTable &table)
{
    table.Free();
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    table.entries = static_cast<char **>(malloc((lines + 1) * sizeof(char *)));
    if (table.entries == nullptr)
        return false;
    size_t pos = 0;
    while (pos < text.size()) {
        const char *line = text.data() + pos;
        const char *end = static_cast<const char *>(memchr(line, '\n', text.size() - pos));
        size_t length = end != nullptr ? static_cast<size_t>(end - line) : text.size() - pos;
        const char *tab = static_cast<const char *>(memchr(line, '\t', length));
        size_t start = tab != nullptr ? static_cast<size_t>(tab - line) + 1 : length;
        char *entry = static_cast<char *>(malloc(length - start + 1));
        if (entry == nullptr)
            return false;
        memcpy(entry, line + start, length - start);
        entry[length - start] = '\0';
        table.entries[table.count++] = entry;
        pos += length + 1;
    }
    return true;
}

} // namespace bench
