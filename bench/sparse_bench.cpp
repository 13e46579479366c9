// LoadEngFile on large sparse files whose entries end early: the time of a
// load against a plain read of the bytes its entries reach (alternating, the
// medians compared, as in eng_bench), and the heap's peak during one load. A
// summary with the goals follows Google Benchmark's own output.
//   4g-none   4 GiB + 6 bytes, a header of no entries, the rest a hole
//   4g-two    4 GiB + 6 bytes, two short entries at the start, then a hole
//   4g-long   4 GiB + 6 bytes, a short entry and one at 65535 whose text
//             runs 1 MiB on, then a hole
//   1g-two    1 GiB, shaped as 4g-two: a size a whole-file reader still takes
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "eng_file.h"
#include "entry_table.h"
#include "heap_count.h"
#include "measure.h"
#include "summary_table.h"

using namespace bench;

namespace {

const uint64_t kGiB = 1ULL << 30;

struct SparseFile {
    const char *name;
    uint64_t size;
    std::string head;   // the bytes at the start; the rest of the file is a hole
    size_t entries = 0; // that it loads as
    size_t reach = 0;   // bytes up to and including the last text's zero
    std::string path;
};

std::string tempDir;
std::map<std::string, SparseFile> files;

// Peak heap during one load, and whether every load succeeded, by workload.
std::map<std::string, long long> peaks;
std::map<std::string, bool> loaded;

std::string U16(unsigned value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

bool WriteSparse(const SparseFile &f)
{
    int fd = open(f.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool ok = write(fd, f.head.data(), f.head.size()) == static_cast<ssize_t>(f.head.size()) &&
              ftruncate(fd, static_cast<off_t>(f.size)) == 0;
    return close(fd) == 0 && ok;
}

void MakeFiles()
{
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sparse_bench.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        perror("mkdtemp");
        exit(1);
    }
    tempDir = name.data();

    std::string longText = U16(4) + U16(0xFFFF) + "A" + '\0' + std::string(0xFFFF - 6, 'p') + std::string(1 << 20, 'x');
    const SparseFile all[] = {
        {"4g-none", 4 * kGiB + 6, U16(0) + "ABC", 0, 2, ""},
        {"4g-two", 4 * kGiB + 6, U16(4) + U16(6) + "A" + '\0' + "BC", 2, 9, ""},
        {"4g-long", 4 * kGiB + 6, longText, 2, longText.size() + 1, ""},
        {"1g-two", kGiB, U16(4) + U16(6) + "A" + '\0' + "BC", 2, 9, ""},
    };
    for (SparseFile f : all) {
        f.path = tempDir + "/" + f.name + ".eng";
        if (!WriteSparse(f)) {
            fprintf(stderr, "%s: cannot make %s\n", f.name, f.path.c_str());
            exit(1);
        }
        files[f.name] = f;
    }
}

// The least a reader of the file must do: open it, read the bytes its entries
// reach into one block, close it.
bool PlainReach(const SparseFile &f)
{
    int fd = open(f.path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char *block = static_cast<char *>(malloc(f.reach));
    bool ok = block != nullptr && read(fd, block, f.reach) == static_cast<ssize_t>(f.reach);
    benchmark::DoNotOptimize(block);
    free(block);
    return close(fd) == 0 && ok;
}

void BM_LoadSparse(benchmark::State &state, const char *name)
{
    const SparseFile &f = files.at(name);
    EntryTable::Clear();
    CountHeap(true);
    ResetHeapPeak();
    bool ok = LoadEngFile(f.path.c_str()) && EntryTable::Count() == f.entries;
    EntryTable::Clear();
    CountHeap(false);
    peaks[name] = HeapPeak();

    Samples s;
    size_t round = 0;
    for (auto _ : state) {
        EntryTable::Clear();
        s.Round(
            round++, [&] { ok = LoadEngFile(f.path.c_str()) && ok; }, [&] { ok = PlainReach(f) && ok; });
        state.SetIterationTime(s.Last());
    }
    ok = ok && EntryTable::Count() == f.entries;
    loaded[name] = ok;
    if (!ok)
        state.SkipWithError("load failed");
    EntryTable::Clear();
    Finish(state, std::string("LoadSparse/") + name, s);
    state.counters["peak_heap_B"] = static_cast<double>(peaks[name]);
}

// Time and peak heap of each load, against the goals: well under a second,
// and no more heap than a few MiB (here 4 MiB) whatever the file's size.
void PrintSummary(FILE *out)
{
    const double kTimeGoal = 0.1;
    const long long kHeapGoal = 4LL << 20;
    std::vector<Row> rows;
    for (const auto &[name, f] : files) {
        auto it = results.find("LoadSparse/" + name);
        if (it == results.end())
            continue;
        const Figures &t = it->second;
        std::string ratio = Fixed(t.baseline > 0 ? t.figure / t.baseline : 0, 2);
        const char *failed = "NOT MET (load failed)";
        rows.push_back({"LoadEngFile " + name, Time(t.figure), Time(t.baseline), ratio, "< " + Time(kTimeGoal),
                        !loaded[name]          ? failed
                        : t.figure < kTimeGoal ? "met"
                                               : "NOT MET"});
        long long heap = peaks[name];
        rows.push_back({"  peak heap " + name, Count(heap) + " B", "-", "-", "<= " + Count(kHeapGoal) + " B",
                        !loaded[name]       ? failed
                        : heap <= kHeapGoal ? "met"
                                            : "NOT MET"});
    }
    PrintRows(out, rows);
    fprintf(out, "Baseline: open(), one read() of the bytes the entries reach into a malloc'ed block, close().\n"
                 "Peak heap: the most the counted blocks (malloc, realloc and new, with their size words) held\n"
                 "at once during one load, the table's entries included.\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (!StartBenchmarks(argc, argv))
        return 1;

    MakeFiles();
    for (const auto &[name, f] : files) {
        benchmark::RegisterBenchmark(("LoadSparse/" + name).c_str(), BM_LoadSparse, f.name)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    RunBenchmarks(PrintSummary);

    EntryTable::Clear();
    std::error_code ignored;
    std::filesystem::remove_all(tempDir, ignored);
    return 0;
}
