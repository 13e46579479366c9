// Load, Save, the list refill and Set on ENG tables, and engtool's dump and
// build, each timed against a plain baseline in the same iterations (the two
// alternate, and the medians are compared), then the table's heap and a
// load/close leak check. A summary with the goals follows Google Benchmark's
// own output. The workloads are in workloads.h, the baselines in
// baselines.h, the heap figures in table_memory.h, the summary in summary.h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <malloc.h>
#include <unistd.h>

#include "baselines.h"
#include "text_form.h"
#include "table_diff.h"
#include "table_merge.h"
#include "editor.h"
#include "eng_file.h"
#include "entry_table.h"
#include "headless_driver.h"
#include "measure.h"
#include "resource.h"
#include "summary.h"
#include "table_memory.h"
#include "workloads.h"

using namespace bench;

namespace {

// ---- the editor, headless ----

headless::Driver *ui = nullptr;

void LoadInEditor(const Workload &w)
{
    ui->AnswerFileDialog(w.path);
    ui->Click(IDC_LOAD);
}

// ---- benchmarks ----

// A benchmark that cannot start says why and runs its loop empty, as Google
// Benchmark asks.
void SkipAll(benchmark::State &state, const char *why)
{
    state.SkipWithError(why);
    EntryTable::Clear();
    for (auto _ : state) {
    }
}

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
        SkipAll(state, "save does not give the workload's bytes");
        return;
    }
    Samples s;
    bool ok = true;
    size_t round = 0;
    for (auto _ : state) {
        s.Round(
            round++, [&] { ok = SaveEngFile(target.c_str()) == SaveResult::Saved && ok; },
            [&] { ok = PlainSave(target, w.bytes, false) && ok; },
            [&] { ok = PlainSave(target, w.bytes, true) && ok; });
        state.SetIterationTime(s.Last());
    }
    if (!ok || ReadFileBytes(target) != w.bytes)
        state.SkipWithError("save failed");
    EntryTable::Clear();
    Finish(state, std::string("Save/") + name, s);
}

// A file with a second name is written in place: the old bytes read, kept
// and written to a recovery copy that is fsync'ed and named, its directory
// fsync'ed, the new ones written over them, the end set, fsync'ed, the copy
// removed.
void BM_SaveInPlace(benchmark::State &state, const char *name)
{
    const Workload &w = W(name);
    std::string target = tempDir + "/in-place-" + name + ".eng";
    std::string second = tempDir + "/in-place-" + name + ".second";
    unlink(second.c_str());
    if (!LoadEngFile(w.path.c_str()) || SaveEngFile(target.c_str()) != SaveResult::Saved ||
        link(target.c_str(), second.c_str()) != 0) {
        SkipAll(state, "no file with two names");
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
        s.Round(
            round++, [&] { RefreshEntryList(dialog); }, [&] { PlainRefill(rows); });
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
        s.Round(
            round++, [&] { ui->Click(IDC_SET); }, [&] { PlainRefill(rows); });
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

// A file the reader refuses for its copies: 20,000 entries over one text of
// 4 MiB would take 80 GB, far past what the reader copies (the file's size,
// or 64 MiB). Against a read of the whole file: the refusal should cost
// about as much as reading what the reader must look at.
void BM_RefuseRepeating(benchmark::State &state)
{
    const size_t n = 20000;
    std::string bytes;
    for (size_t k = 0; k < n; ++k) {
        bytes += static_cast<char>((2 * n) & 0xFF);
        bytes += static_cast<char>((2 * n) >> 8);
    }
    bytes += std::string(4u << 20, 'r') + std::string(1, '\0');
    std::string path = tempDir + "/repeating.eng";
    bool ok = WriteFileBytes(path, bytes);
    Samples s;
    size_t round = 0;
    for (auto _ : state) {
        s.Round(
            round++, [&] { ok = !LoadEngFile(path.c_str()) && ok; },
            [&] { ok = ReadFileBytes(path).size() == bytes.size() && ok; });
        state.SetIterationTime(s.Last());
    }
    if (!ok)
        state.SkipWithError("the file was not refused");
    EntryTable::Clear();
    Finish(state, "Refuse/repeating", s);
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
    bool ok =
        ParseDump(text, &error) && SaveEngFile(target.c_str()) == SaveResult::Saved && ReadFileBytes(target) == w.bytes;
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

// Three versions of a 3,000-entry table of 4-16 random bytes 01-FF, as a
// diff or a merge meets them: ours changed every tenth entry from the
// first, theirs every tenth from the sixth and every hundredth from the
// first, which makes 30 conflicts.
struct Versions {
    std::vector<std::string> base, ours, theirs;
};

const Versions &ThreeVersions()
{
    static const Versions v = [] {
        Versions made;
        unsigned seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (size_t k = 0; k < 3000; ++k) {
            std::string text(4 + next() % 13, ' ');
            for (char &c : text)
                c = static_cast<char>(1 + (next() >> 8) % 255);
            made.base.push_back(text);
        }
        made.ours = made.theirs = made.base;
        for (size_t k = 0; k < 3000; k += 10) {
            made.ours[k] += " (ours)";
            made.theirs[k + 5] += " (theirs)";
        }
        for (size_t k = 0; k < 3000; k += 100)
            made.theirs[k] += " (theirs)";
        return made;
    }();
    return v;
}

// What engtool diff and merge do between loading and writing, against the
// least either must do: the tables' texts compared entry by entry and one
// of them copied.
void BM_TablesCompared(benchmark::State &state, bool merge)
{
    const Versions &v = ThreeVersions();
    bool ok = DiffTables(v.base, v.ours).changed == 300 && MergeTables(v.base, v.ours, v.theirs).conflicts.size() == 30;
    size_t same = 0;
    Samples s;
    size_t round = 0;
    for (auto _ : state) {
        s.Round(
            round++,
            [&] {
                if (merge)
                    benchmark::DoNotOptimize(MergeTables(v.base, v.ours, v.theirs));
                else
                    benchmark::DoNotOptimize(DiffTables(v.base, v.ours));
            },
            [&] {
                std::vector<std::string> copy = v.ours;
                for (size_t k = 0; k < copy.size(); ++k)
                    same += (copy[k] == v.base[k]) + (copy[k] == v.theirs[k]);
                benchmark::DoNotOptimize(copy);
            });
        state.SetIterationTime(s.Last());
    }
    benchmark::DoNotOptimize(same);
    if (!ok)
        state.SkipWithError("the versions do not differ as meant");
    Finish(state, merge ? "Merge/3000" : "Diff/3000", s);
}

void BM_Diff(benchmark::State &state)
{
    BM_TablesCompared(state, false);
}

void BM_Merge(benchmark::State &state)
{
    BM_TablesCompared(state, true);
}

} // namespace

int main(int argc, char **argv)
{
    if (!StartBenchmarks(argc, argv))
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
    MeasureMemory(driver.Dialog());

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
    registered.push_back(benchmark::RegisterBenchmark("Refuse/repeating", BM_RefuseRepeating));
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
    registered.push_back(benchmark::RegisterBenchmark("Diff/3000", BM_Diff));
    registered.push_back(benchmark::RegisterBenchmark("Merge/3000", BM_Merge));
    // Each reports the time of the figure it measures, not its baseline's.
    for (benchmark::internal::Benchmark *b : registered)
        b->UseManualTime()->Unit(benchmark::kMicrosecond);

    RunBenchmarks(PrintSummary);

    EntryTable::Clear();
    std::error_code ignored;
    std::filesystem::remove_all(tempDir, ignored);
    if (!memoryDir.empty())
        std::filesystem::remove_all(memoryDir, ignored);
    return 0;
}
