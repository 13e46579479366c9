// Fuzz target for the ENG reader and writer. Any bytes either load as exactly
// the entries their offsets name or are refused with an empty table. What
// loads is saved packed, or refused as TooLarge when a packed offset would
// pass 65535: loaded entries may share bytes, with each other or with the
// offset table, and a long text that runs past 64 KiB may come before others,
// so a table read from a small file can need more room than the file had.
// A saved file reads back as the same entries and saves again to the same
// bytes. Any mismatch aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "eng_file.h"
#include "eng_packer.h"
#include "entry_table.h"
#include "file_faults.h"

namespace {

// Views into the input, which outlives them: a file of shared text may name
// 64 MiB of entries, and the table holds its own copy already.
using Texts = std::vector<std::string_view>;

// A folder of this process's own under $TMPDIR, removed at exit.
struct Workspace {
    std::string dir, input, saved, again;
};

void Fail(const char *what)
{
    fprintf(stderr, "eng_fuzz: %s\n", what);
    abort();
}

void Check(bool ok, const char *what)
{
    if (!ok)
        Fail(what);
}

Workspace *workspace = nullptr;

void RemoveWorkspace()
{
    if (workspace == nullptr)
        return;
    for (const std::string *file : {&workspace->input, &workspace->saved, &workspace->again})
        unlink(file->c_str());
    rmdir(workspace->dir.c_str());
    delete workspace;
    workspace = nullptr;
}

const Workspace &Work()
{
    if (workspace == nullptr) {
        const char *base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lexivane-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            Fail("cannot make a temporary folder");
        workspace = new Workspace{pattern, pattern + "/in.eng", pattern + "/saved.eng", pattern + "/again.eng"};
        atexit(RemoveWorkspace);
    }
    return *workspace;
}

bool WriteAll(const std::string &path, const uint8_t *data, size_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        ssize_t put = write(fd, data + done, size - done);
        if (put <= 0)
            break;
        done += static_cast<size_t>(put);
    }
    return close(fd) == 0 && done == size;
}

std::optional<std::string> ReadAll(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(got));
    close(fd);
    if (got < 0)
        return std::nullopt;
    return bytes;
}

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The files in the folder besides the three of ours: leftovers of a save.
bool OnlyOurFiles(const Workspace &w)
{
    DIR *dir = opendir(w.dir.c_str());
    if (dir == nullptr)
        return false;
    bool only = true;
    while (const dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "in.eng" && name != "saved.eng" && name != "again.eng")
            only = false;
    }
    closedir(dir);
    return only;
}

bool TableHolds(const Texts &texts)
{
    if (EntryTable::Count() != texts.size())
        return false;
    for (size_t k = 0; k < texts.size(); ++k) {
        if (texts[k] != EntryTable::At(k))
            return false;
    }
    return true;
}

size_t ReadU16(const uint8_t *p)
{
    return static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8);
}

// The entries the reader must give for these bytes, or nothing when it must
// refuse them: one byte, an offset table longer than the file, an offset at or
// past the end, a text without its zero, or copies beyond the budget.
std::optional<Texts> Expected(const uint8_t *data, size_t size)
{
    if (size == 0)
        return Texts{};
    if (size < 2)
        return std::nullopt;
    size_t n = ReadU16(data) >> 1;
    if (2 * n > size)
        return std::nullopt;
    size_t budget = size > kMinCopyBudget ? size : kMinCopyBudget;
    size_t copied = 0;
    Texts texts;
    for (size_t k = 0; k < n; ++k) {
        size_t offset = ReadU16(data + 2 * k);
        if (offset >= size)
            return std::nullopt;
        const uint8_t *begin = data + offset;
        const void *zero = memchr(begin, 0, size - offset);
        if (zero == nullptr)
            return std::nullopt;
        size_t length = static_cast<size_t>(static_cast<const uint8_t *>(zero) - begin);
        copied += length + 1;
        if (copied > budget)
            return std::nullopt;
        texts.emplace_back(reinterpret_cast<const char *>(begin), length);
    }
    return texts;
}

void SaveAndReload(const Workspace &w, const Texts &texts)
{
    unlink(w.saved.c_str());
    unlink(w.again.c_str());
    std::optional<std::string> image = engtest::PackEng(texts);
    SaveResult result = SaveEngFile(w.saved.c_str());
    Check(TableHolds(texts), "the save changed the table");
    Check(layer::OpenFileHandles() == 0, "the save left a handle open");
    Check(OnlyOurFiles(w), "the save left a file behind");
    if (!image) {
        Check(result == SaveResult::TooLarge, "a table past 16-bit offsets was not TooLarge");
        Check(!Exists(w.saved), "TooLarge made a file");
        return;
    }
    Check(result == SaveResult::Saved, "a table within 16-bit offsets was not saved");
    Check(ReadAll(w.saved) == image, "the saved bytes are not the packed table");

    Check(LoadEngFile(w.saved.c_str()), "a saved file does not load");
    Check(TableHolds(texts), "a saved file reads back different entries");
    Check(SaveEngFile(w.again.c_str()) == SaveResult::Saved, "saving the reloaded table failed");
    Check(ReadAll(w.again) == image, "saving the reloaded table gave other bytes");
    Check(layer::OpenFileHandles() == 0, "a handle was left open");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Workspace &w = Work();
    Check(WriteAll(w.input, data, size), "cannot write the input file");
    std::optional<Texts> expected = Expected(data, size);
    bool loaded = LoadEngFile(w.input.c_str());
    Check(layer::OpenFileHandles() == 0, "the load left a handle open");
    if (!expected) {
        Check(!loaded, "malformed bytes were loaded");
        Check(EntryTable::Count() == 0, "a failed load left entries");
    } else {
        Check(loaded, "well-formed bytes were refused");
        Check(TableHolds(*expected), "the load gave other entries");
        SaveAndReload(w, *expected);
    }
    EntryTable::Clear();
    return 0;
}
