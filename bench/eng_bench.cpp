// Load, Save, the list refill and Set on ENG tables, each timed against a
// plain baseline in the same iterations (the two alternate, and the medians
// are compared), then the table's heap and a load/close leak check. A summary
// with the goals follows Google Benchmark's own output.
//
// Workloads, made here from fixed seeds (text bytes 01-FF):
//   typical   2,000 entries of 8-40 bytes, packed (a 5,000-entry table of
//             such texts would put offsets past 65535 and could not be saved)
//   save-max  21,845 entries, the most a saved file holds (2n + n - 1 <= 65535):
//             21,844 empty texts and a last one of 24 bytes at offset 65534
//   read-max  32,767 offsets, alternately 65534 and 65535, into one text of
//             2,047 bytes: 64 MiB of copies, the most the reader accepts
//   grow-1k / grow-32k   1,024 / 32,767 offsets to one 24-byte text
//   save-1k   1,024 entries shaped as save-max
//   text-max  texts of 8-40 bytes packed until the next would begin past
//             65535: the most text a saved file holds in entries of that size
//             (engtool dump and build)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor.h"
#include "eng_packer.h"
#include "eng_file.h"
#include "entry_table.h"
#include "dump_text.h"
#include "headless_driver.h"
#include "resource.h"

// The table's code, the reader and the file functions are linked with
// --wrap=malloc,realloc,free, and operator new and delete below go through
// the same wrappers: while counting is on, every block they make is counted.
extern "C" {
void *__real_malloc(size_t size);
void *__real_realloc(void *block, size_t size);
void __real_free(void *block);
}

namespace {

// Off while timing, so that the figures and their baselines run plain.
bool counting = false;
long long liveUsable = 0; // malloc_usable_size of the live counted blocks
long long liveBlocks = 0;

} // namespace

extern "C" void *__wrap_malloc(size_t size)
{
    void *block = __real_malloc(size);
    if (counting && block != nullptr) {
        liveUsable += static_cast<long long>(malloc_usable_size(block));
        ++liveBlocks;
    }
    return block;
}

extern "C" void *__wrap_realloc(void *block, size_t size)
{
    if (!counting)
        return __real_realloc(block, size);
    long long old = block != nullptr ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void *grown = __real_realloc(block, size);
    if (grown != nullptr) {
        liveUsable += static_cast<long long>(malloc_usable_size(grown)) - old;
        if (block == nullptr)
            ++liveBlocks;
    } else if (block != nullptr && size == 0) {
        liveUsable -= old;
        --liveBlocks;
    }
    return grown;
}

extern "C" void __wrap_free(void *block)
{
    if (counting && block != nullptr) {
        liveUsable -= static_cast<long long>(malloc_usable_size(block));
        --liveBlocks;
    }
    __real_free(block);
}

void *operator new(size_t size)
{
    void *block = __wrap_malloc(size > 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void *operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void *block) noexcept
{
    __wrap_free(block);
}

void operator delete[](void *block) noexcept
{
    __wrap_free(block);
}

void operator delete(void *block, size_t) noexcept
{
    __wrap_free(block);
}

void operator delete[](void *block, size_t) noexcept
{
    __wrap_free(block);
}

namespace {

using Clock = std::chrono::steady_clock;

template <class F> double Seconds(F &&f)
{
    Clock::time_point start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- workloads ----

struct Rng {
    uint64_t state;
    uint64_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1)); }
};

std::string RandomText(Rng &rng, size_t length)
{
    std::string text(length, '\0');
    for (char &c : text)
        c = static_cast<char>(rng.Between(1, 255));
    return text;
}

void PutU16(std::string &bytes, size_t at, size_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

struct Workload {
    const char *name;
    std::string path;
    std::string bytes;     // the file
    size_t entries = 0;
    size_t entryBytes = 0; // length + 1 summed over the entries it loads as
};

// Texts packed after the offset table, as the writer lays them out.
Workload Packed(const char *name, const std::vector<std::string> &texts)
{
    Workload w;
    w.name = name;
    w.entries = texts.size();
    std::optional<std::string> bytes = engtest::PackEng(texts);
    if (!bytes) {
        fprintf(stderr, "%s: an offset does not fit in 16 bits\n", name);
        exit(1);
    }
    for (const std::string &text : texts)
        w.entryBytes += text.size() + 1;
    w.bytes = *bytes;
    return w;
}

// n offsets right behind the table, cycling over `starts` bytes of one text.
Workload Shared(const char *name, size_t n, size_t starts, const std::string &text)
{
    Workload w;
    w.name = name;
    w.entries = n;
    w.bytes.assign(2 * n, '\0');
    for (size_t k = 0; k < n; ++k) {
        size_t skip = k % starts;
        PutU16(w.bytes, 2 * k, 2 * n + skip);
        w.entryBytes += text.size() - skip + 1;
    }
    w.bytes += text;
    w.bytes += '\0';
    return w;
}

std::vector<std::string> EmptyButLast(size_t n, const std::string &last)
{
    std::vector<std::string> texts(n);
    texts.back() = last;
    return texts;
}

std::string tempDir;
std::string memoryDir; // under /dev/shm when there is one

std::string MakeDir(const std::string &parent)
{
    std::string pattern = parent + "/eng_bench.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : std::string();
}
std::map<std::string, Workload> workloads;

const Workload &W(const std::string &name) { return workloads.at(name); }

bool WriteFileBytes(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::string ReadFileBytes(const std::string &path)
{
    std::string bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, got);
    fclose(f);
    return bytes;
}

void MakeWorkloads()
{
    const char *tmp = getenv("TMPDIR");
    tempDir = MakeDir(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
    if (tempDir.empty()) {
        perror("mkdtemp");
        exit(1);
    }
    memoryDir = MakeDir("/dev/shm");

    Rng rng{0x9E3779B97F4A7C15ULL};
    std::vector<std::string> typical(2000);
    for (std::string &t : typical)
        t = RandomText(rng, static_cast<size_t>(rng.Between(8, 40)));
    std::string text24 = RandomText(rng, 24);
    std::vector<std::string> textMax;
    for (size_t offset = 0; offset <= 0xFFFF;) {
        textMax.push_back(RandomText(rng, static_cast<size_t>(rng.Between(8, 40))));
        offset = 2 * (textMax.size() + 1);
        for (const std::string &t : textMax)
            offset += t.size() + 1;
    }
    std::vector<Workload> all = {
        Packed("typical", typical),
        Packed("save-max", EmptyButLast(21845, text24)),
        Packed("save-1k", EmptyButLast(1024, text24)),
        Packed("text-max", textMax),
        Shared("read-max", 32767, 2, RandomText(rng, 2047)),
        Shared("grow-1k", 1024, 1, text24),
        Shared("grow-32k", 32767, 1, text24),
    };
    for (Workload &w : all) {
        w.path = tempDir + "/" + w.name + ".eng";
        bool ok = WriteFileBytes(w.path, w.bytes) && LoadEngFile(w.path.c_str()) && EntryTable::Count() == w.entries;
        size_t loaded = 0;
        for (size_t k = 0; ok && k < w.entries; ++k)
            loaded += strlen(EntryTable::At(k)) + 1;
        if (!ok || loaded != w.entryBytes) {
            fprintf(stderr, "%s: cannot make or load %s\n", w.name, w.path.c_str());
            exit(1);
        }
        EntryTable::Clear();
        workloads[w.name] = w;
    }
}

// ---- baselines ----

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

size_t U16(const unsigned char *p) { return static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8); }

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

// What a save into the file itself costs at the least: the bytes written
// over it from the start, the rest cut off, fsync'ed.
bool PlainWriteInPlace(const std::string &target, const std::string &bytes)
{
    int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    ok = ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    return ok;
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

// ---- the editor, headless ----

headless::Driver *ui = nullptr;

void LoadInEditor(const Workload &w)
{
    ui->AnswerFileDialog(w.path);
    ui->Click(IDC_LOAD);
}

// ---- measuring ----

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Runs each step once, starting with a different one each round, and keeps
// the times in the steps' order.
struct Samples {
    std::vector<double> times[3];

    template <class... Steps> void Round(size_t round, Steps &&...steps)
    {
        std::function<void()> run[] = {steps...};
        const size_t n = sizeof...(Steps);
        for (size_t j = 0; j < n; ++j) {
            size_t k = (round + j) % n;
            times[k].push_back(Seconds(run[k]));
        }
    }
    double Last() const { return times[0].back(); }
};

// Medians in seconds (per entry for growth): the figure and its baselines.
struct Figures {
    double figure = 0, baseline = 0, baseline2 = 0;
};
std::map<std::string, Figures> results;

// Counters for Google Benchmark's table and the figures for the summary; the
// last run of a benchmark is the one it reports.
void Finish(benchmark::State &state, const std::string &key, const Samples &s)
{
    Figures f{Median(s.times[0]), Median(s.times[1]), Median(s.times[2])};
    results[key] = f;
    state.counters["fig_us"] = f.figure * 1e6;
    state.counters["base_us"] = f.baseline * 1e6;
    state.counters["ratio"] = f.baseline > 0 ? f.figure / f.baseline : 0;
    if (f.baseline2 > 0) {
        state.counters["base2_us"] = f.baseline2 * 1e6;
        state.counters["ratio2"] = f.figure / f.baseline2;
    }
}

// The large workload's time per entry (figure) against the small one's.
void FinishGrowth(benchmark::State &state, const std::string &key, const Samples &s, size_t small, size_t large)
{
    Figures f{Median(s.times[0]) / static_cast<double>(large), Median(s.times[1]) / static_cast<double>(small)};
    results[key] = f;
    state.counters["ns_entry_large"] = f.figure * 1e9;
    state.counters["ns_entry_small"] = f.baseline * 1e9;
    state.counters["ratio"] = f.baseline > 0 ? f.figure / f.baseline : 0;
}

// ---- benchmarks ----

// Both start from an empty table.
void BM_Load(benchmark::State &state, const char *name)
{
    const Workload &w = W(name);
    PlainTable plain;
    Samples s;
    bool ok = true;
    size_t round = 0;
    for (auto _ : state) {
        EntryTable::Clear();
        plain.Free();
        s.Round(
            round++, [&] { ok = LoadEngFile(w.path.c_str()) && ok; },
            [&] { ok = PlainLoad(w.path.c_str(), plain) && ok; });
        state.SetIterationTime(s.Last());
    }
    if (!ok || EntryTable::Count() != w.entries || plain.count != w.entries)
        state.SkipWithError("load failed");
    EntryTable::Clear();
    plain.Free();
    Finish(state, std::string("Load/") + name, s);
}

// The second baseline also syncs the directory after the rename, as the
// layer's ReplaceFileA does: the durable form of a replace.
void BM_Save(benchmark::State &state, const char *name)
{
    const Workload &w = W(name);
    std::string target = tempDir + "/saved-" + name + ".eng";
    if (!LoadEngFile(w.path.c_str()) || SaveEngFile(target.c_str()) != SaveResult::Saved ||
        ReadFileBytes(target) != w.bytes) {
        state.SkipWithError("save does not give the workload's bytes");
        EntryTable::Clear();
        for (auto _ : state) {
        }
        return;
    }
    Samples s;
    bool ok = true;
    size_t round = 0;
    for (auto _ : state) {
        s.Round(
            round++, [&] { ok = SaveEngFile(target.c_str()) == SaveResult::Saved && ok; },
            [&] { ok = PlainSave(target, w.bytes, false) && ok; }, [&] { ok = PlainSave(target, w.bytes, true) && ok; });
        state.SetIterationTime(s.Last());
    }
    if (!ok || ReadFileBytes(target) != w.bytes)
        state.SkipWithError("save failed");
    EntryTable::Clear();
    Finish(state, std::string("Save/") + name, s);
}

// A file with a second name is written in place: the old bytes read and kept,
// the new ones written over them, the end set, fsync'ed.
void BM_SaveInPlace(benchmark::State &state, const char *name)
{
    const Workload &w = W(name);
    std::string target = tempDir + "/in-place-" + name + ".eng";
    std::string second = tempDir + "/in-place-" + name + ".second";
    unlink(second.c_str());
    if (!LoadEngFile(w.path.c_str()) || SaveEngFile(target.c_str()) != SaveResult::Saved ||
        link(target.c_str(), second.c_str()) != 0) {
        state.SkipWithError("no file with two names");
        EntryTable::Clear();
        for (auto _ : state) {
        }
        return;
    }
    Samples s;
    bool ok = true;
    size_t round = 0;
    for (auto _ : state) {
        s.Round(
            round++, [&] { ok = SaveEngFile(target.c_str()) == SaveResult::Saved && ok; },
            [&] { ok = PlainWriteInPlace(target, w.bytes) && ok; });
        state.SetIterationTime(s.Last());
    }
    if (!ok || ReadFileBytes(second) != w.bytes)
        state.SkipWithError("in-place save failed");
    EntryTable::Clear();
    unlink(second.c_str());
    Finish(state, std::string("SaveInPlace/") + name, s);
}

void BM_Refresh(benchmark::State &state, const char *name)
{
    const Workload &w = W(name);
    LoadInEditor(w);
    HWND dialog = ui->Dialog();
    std::vector<std::string> rows;
    Samples s;
    size_t round = 0;
    for (auto _ : state) {
        s.Round(round++, [&] { RefreshEntryList(dialog); }, [&] { PlainRefill(rows); });
        state.SetIterationTime(s.Last());
    }
    if (ui->Rows(IDC_ENTRY_LIST).size() != w.entries)
        state.SkipWithError("the list does not show the table");
    Finish(state, std::string("Refresh/") + name, s);
}

// Set on the last row: the entry is replaced and the whole list refilled.
void BM_OnSet(benchmark::State &state, const char *name)
{
    const Workload &w = W(name);
    LoadInEditor(w);
    int last = static_cast<int>(w.entries) - 1;
    ui->PickRow(IDC_ENTRY_LIST, last);
    const std::string texts[2] = {"The quick brown fox jumps", "over the lazy dog"};
    std::vector<std::string> rows;
    Samples s;
    size_t round = 0;
    for (auto _ : state) {
        ui->SetText(IDC_ENTRY_TEXT, texts[round % 2]);
        s.Round(round++, [&] { ui->Click(IDC_SET); }, [&] { PlainRefill(rows); });
        state.SetIterationTime(s.Last());
    }
    if (round > 0 && (EntryTable::Count() != w.entries || texts[(round - 1) % 2] != EntryTable::At(w.entries - 1) ||
                      ui->Selection(IDC_ENTRY_LIST) != last))
        state.SkipWithError("Set did not store the text");
    Finish(state, std::string("OnSet/") + name, s);
}

// Growth: each load starts from an empty table; the figure is the large one.
void BM_GrowLoad(benchmark::State &state)
{
    const Workload &small = W("grow-1k"), &large = W("grow-32k");
    Samples s;
    bool ok = true;
    for (auto _ : state) {
        EntryTable::Clear();
        double t = Seconds([&] { ok = LoadEngFile(small.path.c_str()) && ok; });
        EntryTable::Clear();
        s.times[0].push_back(Seconds([&] { ok = LoadEngFile(large.path.c_str()) && ok; }));
        s.times[1].push_back(t);
        state.SetIterationTime(s.Last());
    }
    if (!ok)
        state.SkipWithError("load failed");
    EntryTable::Clear();
    FinishGrowth(state, "Growth/Load", s, small.entries, large.entries);
}

// In dir; on a file system in memory the flushes cost nothing and the growth
// of the rest shows.
void BM_GrowSave(benchmark::State &state, const std::string *dir, const char *key)
{
    const Workload &small = W("save-1k"), &large = W("save-max");
    std::string target = *dir + "/saved-growth.eng";
    Samples s;
    bool ok = true;
    for (auto _ : state) {
        ok = LoadEngFile(small.path.c_str()) && ok;
        double t = Seconds([&] { ok = SaveEngFile(target.c_str()) == SaveResult::Saved && ok; });
        ok = LoadEngFile(large.path.c_str()) && ok;
        s.times[0].push_back(Seconds([&] { ok = SaveEngFile(target.c_str()) == SaveResult::Saved && ok; }));
        s.times[1].push_back(t);
        state.SetIterationTime(s.Last());
    }
    if (!ok)
        state.SkipWithError("save failed");
    EntryTable::Clear();
    FinishGrowth(state, key, s, small.entries, large.entries);
}

void BM_GrowRefresh(benchmark::State &state)
{
    const Workload &small = W("grow-1k"), &large = W("grow-32k");
    HWND dialog = ui->Dialog();
    Samples s;
    for (auto _ : state) {
        LoadInEditor(small);
        double t = Seconds([&] { RefreshEntryList(dialog); });
        LoadInEditor(large);
        s.times[0].push_back(Seconds([&] { RefreshEntryList(dialog); }));
        s.times[1].push_back(t);
        state.SetIterationTime(s.Last());
    }
    if (ui->Rows(IDC_ENTRY_LIST).size() != large.entries)
        state.SkipWithError("the list does not show the table");
    FinishGrowth(state, "Growth/Refresh", s, small.entries, large.entries);
}

// ---- engtool ----

// What engtool dump does: the file loaded and its text form written out,
// against the load and a write of the same finished bytes. The text goes to
// memory (/dev/shm) where there is one, as it would go into a pipe: a file
// on disk that is truncated and written again may be flushed on close.
void BM_Dump(benchmark::State &state, const char *name)
{
    const Workload &w = W(name);
    std::string target = (memoryDir.empty() ? tempDir : memoryDir) + "/dump-" + name + ".txt";
    std::string expected;
    if (LoadEngFile(w.path.c_str()))
        DumpTable(expected);
    Samples s;
    bool ok = !expected.empty();
    size_t round = 0;
    for (auto _ : state) {
        s.Round(
            round++,
            [&] {
                std::string out;
                ok = LoadEngFile(w.path.c_str()) && ok;
                DumpTable(out);
                ok = WriteFileBytes(target, out) && ok;
            },
            [&] {
                ok = LoadEngFile(w.path.c_str()) && ok;
                ok = WriteFileBytes(target, expected) && ok;
            });
        state.SetIterationTime(s.Last());
    }
    if (!ok || ReadFileBytes(target) != expected)
        state.SkipWithError("dump failed");
    EntryTable::Clear();
    Finish(state, std::string("Dump/") + name, s);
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

// What engtool build does: the text form parsed into the table and saved,
// against the plain split and a save of the same table (the escaped texts
// themselves could not be saved); with parseOnly, the two readings alone.
void BM_Build(benchmark::State &state, const char *name, bool parseOnly)
{
    const Workload &w = W(name);
    std::string target = tempDir + "/build-" + name + ".eng";
    std::string text;
    if (LoadEngFile(w.path.c_str()))
        DumpTable(text);
    ParseError error;
    bool ok = ParseDump(text, &error) && SaveEngFile(target.c_str()) == SaveResult::Saved &&
              ReadFileBytes(target) == w.bytes;
    PlainTable plain;
    Samples s;
    size_t round = 0;
    for (auto _ : state) {
        s.Round(
            round++,
            [&] {
                ok = ParseDump(text, &error) && ok;
                if (!parseOnly)
                    ok = SaveEngFile(target.c_str()) == SaveResult::Saved && ok;
            },
            [&] {
                ok = PlainSplit(text, plain) && ok;
                if (!parseOnly)
                    ok = SaveEngFile(target.c_str()) == SaveResult::Saved && ok;
            });
        state.SetIterationTime(s.Last());
    }
    if (!ok || plain.count != w.entries)
        state.SkipWithError("build failed");
    plain.Free();
    EntryTable::Clear();
    Finish(state, std::string(parseOnly ? "BuildParse/" : "Build/") + name, s);
}

void BM_BuildAndSave(benchmark::State &state, const char *name)
{
    BM_Build(state, name, false);
}

void BM_BuildParse(benchmark::State &state, const char *name)
{
    BM_Build(state, name, true);
}

// ---- memory ----

struct HeapNow {
    long long usable, blocks, inUse;
};

HeapNow Heap()
{
    struct mallinfo2 info = mallinfo2();
    return {liveUsable, liveBlocks, static_cast<long long>(info.uordblks + info.hblkhd)};
}

// glibc puts one size word before each block in use.
const long long kBlockHeader = sizeof(size_t);

struct MemoryFigures {
    long long held = 0, heldMallinfo = 0, entryBytes = 0, entries = 0;
    long long grownCounted = 0, grownMallinfo = 0;
    int cycles = 0;
} memory;

// What OnLoad does once the file dialog has answered, then Close. (OnLoad
// itself would go through the headless file dialog, whose log of requests
// grows with every call and would hide the heap figure.)
void LoadAndClose(const Workload &w)
{
    HWND dialog = ui->Dialog();
    snprintf(CurrentPath, sizeof CurrentPath, "%s", w.path.c_str());
    LoadCurrentPath(dialog);
    OnClose(dialog);
}

void MeasureMemory()
{
    const Workload &w = W("typical");
    EntryTable::Clear();
    counting = true;
    HeapNow before = Heap();
    if (!LoadEngFile(w.path.c_str())) {
        fprintf(stderr, "cannot load %s\n", w.path.c_str());
        exit(1);
    }
    HeapNow after = Heap();
    memory.held = after.usable - before.usable + kBlockHeader * (after.blocks - before.blocks);
    memory.heldMallinfo = after.inUse - before.inUse;
    memory.entryBytes = static_cast<long long>(w.entryBytes);
    memory.entries = static_cast<long long>(w.entries);
    EntryTable::Clear();

    memory.cycles = 1000;
    LoadAndClose(w); // the list keeps its row array from here on
    before = Heap();
    for (int i = 0; i < memory.cycles; ++i)
        LoadAndClose(w);
    after = Heap();
    memory.grownCounted = after.usable - before.usable;
    memory.grownMallinfo = after.inUse - before.inUse;
    counting = false;
}

// ---- summary ----

std::string Count(long long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string Time(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    else
        snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    return text;
}

std::string Fixed(double value, int decimals)
{
    char text[32];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

struct Row {
    std::string workload, figure, baseline, ratio, goal, result;
};

// A timed figure against its baseline (or its second one).
void AddTimed(std::vector<Row> &rows, const std::string &key, const std::string &label, double goal,
              bool second = false)
{
    auto it = results.find(key);
    if (it == results.end())
        return;
    const Figures &f = it->second;
    double baseline = second ? f.baseline2 : f.baseline;
    double ratio = baseline > 0 ? f.figure / baseline : 0;
    Row row{label, Time(f.figure), Time(baseline), Fixed(ratio, 2), "-", "-"};
    if (goal > 0) {
        row.goal = "<= " + Fixed(goal, 1);
        row.result = ratio <= goal ? "met" : "NOT MET";
    }
    rows.push_back(row);
}

void PrintSummary(FILE *out)
{
    std::vector<Row> rows;
    const char *sizes[][2] = {{"typical", "typical 2,000"}, {"save-max", "save-max 21,845"}, {"read-max", "read-max 32,767"}};
    for (auto &s : sizes)
        AddTimed(rows, std::string("Load/") + s[0], std::string("LoadEngFile ") + s[1], 2.0);
    for (auto &s : sizes)
        AddTimed(rows, std::string("Save/") + s[0], std::string("SaveEngFile ") + s[1], 0);
    for (auto &s : sizes)
        AddTimed(rows, std::string("Save/") + s[0], std::string("  same, baseline + dir fsync ") + s[1], 1.5, true);
    for (auto &s : sizes)
        AddTimed(rows, std::string("SaveInPlace/") + s[0], std::string("SaveEngFile in place ") + s[1], 1.5);
    for (auto &s : sizes)
        AddTimed(rows, std::string("Refresh/") + s[0], std::string("RefreshEntryList ") + s[1], 0);
    for (auto &s : sizes)
        AddTimed(rows, std::string("OnSet/") + s[0], std::string("OnSet last row ") + s[1], 0);
    AddTimed(rows, "Growth/Load", "Load per entry 32,767 vs 1,024", 1.5);
    AddTimed(rows, "Growth/Save", "Save per entry 21,845 vs 1,024", 1.5);
    AddTimed(rows, "Growth/Save-shm", "  same, on /dev/shm (no disk flush)", 1.5);
    AddTimed(rows, "Growth/Refresh", "Refresh per entry 32,767 vs 1,024", 1.5);
    const std::string textMax = "text-max " + Count(static_cast<long long>(W("text-max").entries));
    AddTimed(rows, "Dump/text-max", "engtool dump " + textMax, 2.0);
    AddTimed(rows, "Dump/save-max", "engtool dump save-max 21,845", 2.0);
    AddTimed(rows, "Build/text-max", "engtool build " + textMax, 2.0);
    AddTimed(rows, "Build/save-max", "engtool build save-max 21,845", 2.0);
    AddTimed(rows, "BuildParse/text-max", "  parse alone " + textMax, 0);
    AddTimed(rows, "BuildParse/save-max", "  parse alone save-max 21,845", 0);

    double perEntry = static_cast<double>(memory.held - memory.entryBytes) / static_cast<double>(memory.entries);
    rows.push_back({"Table heap, typical 2,000", Count(memory.held) + " B",
                    Count(memory.entryBytes) + " B entries", Fixed(perEntry, 1) + " B/entry", "<= 48 B/entry",
                    perEntry <= 48 ? "met" : "NOT MET"});
    // mallinfo2 counts blocks parked in glibc's per-thread cache as in use, so
    // it may move by a few blocks; one leaked 32-byte block per cycle would
    // add 32 B x cycles.
    long long cacheSlack = 32LL * memory.cycles / 10;
    rows.push_back({"Heap growth, " + Count(memory.cycles) + " x load+close", Count(memory.grownCounted) + " B",
                    Count(memory.grownMallinfo) + " B mallinfo2", "-",
                    "0 B (mallinfo2 < " + Count(cacheSlack) + ")",
                    memory.grownCounted == 0 && memory.grownMallinfo < cacheSlack ? "met" : "NOT MET"});

    Row head{"workload", "figure", "baseline", "ratio", "goal", "result"};
    size_t width[6] = {};
    auto fit = [&](const Row &r) {
        const std::string *cells[6] = {&r.workload, &r.figure, &r.baseline, &r.ratio, &r.goal, &r.result};
        for (int c = 0; c < 6; ++c)
            width[c] = std::max(width[c], cells[c]->size());
    };
    fit(head);
    for (const Row &r : rows)
        fit(r);
    auto print = [&](const Row &r) {
        const std::string *cells[6] = {&r.workload, &r.figure, &r.baseline, &r.ratio, &r.goal, &r.result};
        for (int c = 0; c < 5; ++c)
            fprintf(out, "%-*s  ", static_cast<int>(width[c]), cells[c]->c_str());
        fprintf(out, "%s\n", cells[5]->c_str());
    };
    fprintf(out, "\nSummary: medians of alternating runs, baseline measured in the same iterations\n");
    print(head);
    for (const Row &r : rows)
        print(r);
    fprintf(out, "Baselines: Load = one read() + malloc/memcpy per entry into a plain array; Save = write of the\n"
                 "same bytes to a temporary file, fsync, rename (then the directory fsync'ed, as the layer's\n"
                 "ReplaceFileA does, in the \"same\" rows, the durable baseline the goal is set against); in place =\n"
                 "the same bytes written over the file, its end set, fsync; Refresh and OnSet = rows copied into a\n"
                 "std::vector<std::string>; growth = per entry at 1,024 entries. Heap figures count every block\n"
                 "(malloc and new) with its size word; mallinfo2 says %s B for the table. The heap is not\n"
                 "trimmed during the run.\n",
            Count(memory.heldMallinfo).c_str());
    fprintf(out, "engtool: dump = LoadEngFile + its text written to a file in /dev/shm, against LoadEngFile + a\n"
                 "write of the same bytes; build = the text parsed into the table + SaveEngFile, against each line's text\n"
                 "copied as it stands + SaveEngFile (\"parse alone\" leaves the save out of both).\n");
}

} // namespace

int main(int argc, char **argv)
{
    // A default that keeps the whole run near a minute; the flag overrides it.
    std::vector<char *> args(argv, argv + argc);
    static char minTime[] = "--benchmark_min_time=0.3";
    bool summaryToErr = false;
    bool hasMinTime = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        hasMinTime = hasMinTime || a.rfind("--benchmark_min_time", 0) == 0;
        summaryToErr = summaryToErr ||
                       (a.rfind("--benchmark_format=", 0) == 0 && a != "--benchmark_format=console");
    }
    if (!hasMinTime)
        args.insert(args.begin() + 1, minTime);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    // The heap keeps what it has and serves every block from the arena, so that
    // a figure and its baseline do not differ by which of them happened to
    // free the top of the heap (and fault it in again).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);

    headless::Driver driver;
    ui = &driver;
    if (!driver.Open(EditorDialogProc)) {
        fprintf(stderr, "cannot open the editor dialog\n");
        return 1;
    }
    MakeWorkloads();
    MeasureMemory();

    std::vector<benchmark::internal::Benchmark *> registered;
    auto add = [&](const std::string &family, const char *name, void (*fn)(benchmark::State &, const char *)) {
        registered.push_back(benchmark::RegisterBenchmark((family + "/" + name).c_str(), fn, name));
    };
    for (const char *name : {"typical", "save-max", "read-max"})
        add("Load", name, BM_Load);
    for (const char *name : {"typical", "save-max"}) // read-max cannot be saved
        add("Save", name, BM_Save);
    for (const char *name : {"typical", "save-max"})
        add("SaveInPlace", name, BM_SaveInPlace);
    for (const char *name : {"typical", "save-max", "read-max"})
        add("Refresh", name, BM_Refresh);
    for (const char *name : {"typical", "read-max"})
        add("OnSet", name, BM_OnSet);
    registered.push_back(benchmark::RegisterBenchmark("Growth/Load", BM_GrowLoad));
    registered.push_back(benchmark::RegisterBenchmark("Growth/Save", BM_GrowSave, &tempDir, "Growth/Save"));
    if (!memoryDir.empty())
        registered.push_back(
            benchmark::RegisterBenchmark("Growth/Save-shm", BM_GrowSave, &memoryDir, "Growth/Save-shm"));
    registered.push_back(benchmark::RegisterBenchmark("Growth/Refresh", BM_GrowRefresh));
    for (const char *name : {"text-max", "save-max"}) {
        add("Dump", name, BM_Dump);
        add("Build", name, BM_BuildAndSave);
        add("BuildParse", name, BM_BuildParse);
    }
    // Each reports the time of the figure it measures, not its baseline's.
    for (benchmark::internal::Benchmark *b : registered)
        b->UseManualTime()->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary(summaryToErr ? stderr : stdout);

    EntryTable::Clear();
    std::error_code ignored;
    std::filesystem::remove_all(tempDir, ignored);
    if (!memoryDir.empty())
        std::filesystem::remove_all(memoryDir, ignored);
    return 0;
}
