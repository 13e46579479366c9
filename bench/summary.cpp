/*
 * Builds the summary table for the editor and engtool benchmarks. Each AddTimed call looks up one
 * benchmark's medians in results by key and turns them into a row. The heap figures in memory
 * become two more rows. PrintRows then lays out the rows, and two notes describe the baselines. It
 * only reads results and memory, which must already hold the run's figures.
 */
#include "summary.h"

#include <string>
#include <vector>

#include "measure.h"
#include "summary_table.h"
#include "table_memory.h"
#include "workloads.h"

namespace bench {

namespace {

// A timed figure against its baseline (or its second one).
void AddTimed(std::vector<Row> &rows, const std::string &key, const std::string &label, double goal,
              bool second = false)
{
    // A key absent from results adds no row at all.
    auto it = results.find(key);
    if (it == results.end())
        return;
    const Figures &f = it->second;
    // second picks baseline2, which the Save rows use for their durable baseline.
    double baseline = second ? f.baseline2 : f.baseline;
    // A baseline of zero or less gives ratio 0 instead of a division.
    double ratio = baseline > 0 ? f.figure / baseline : 0;
    Row row{label, Time(f.figure), Time(baseline), Fixed(ratio, 2), "-", "-"};
    // A goal of 0 means none, and the goal and result cells stay "-". The raw ratio is compared,
    // not the rounded one: 3.008 ms against 2.00 ms gives 1.504, shown as "1.50" yet NOT MET
    // against 1.5.
    if (goal > 0) {
        row.goal = "<= " + Fixed(goal, 1);
        row.result = ratio <= goal ? "met" : "NOT MET";
    }
    rows.push_back(row);
}

} // namespace

void PrintSummary(FILE *out)
{
    std::vector<Row> rows;
    // Each pair is a benchmark key suffix and the size text of its label. Every loop below walks
    // the three in this order, so one command's rows sit together.
    const char *sizes[][2] = {
        {"typical", "typical 2,000"}, {"save-max", "save-max 21,845"}, {"read-max", "read-max 32,767"}};
    for (auto &s : sizes)
        AddTimed(rows, std::string("Load/") + s[0], std::string("LoadEngFile ") + s[1], 2.0);
    for (auto &s : sizes)
        AddTimed(rows, std::string("Save/") + s[0], std::string("SaveEngFile ") + s[1], 0);
    // The Save keys are read twice: above against baseline with no goal, here against baseline2
    // with the 1.5 goal.
    for (auto &s : sizes)
        AddTimed(rows, std::string("Save/") + s[0], std::string("  same, baseline + dir fsync ") + s[1], 1.5, true);
    for (auto &s : sizes)
        AddTimed(rows, std::string("SaveInPlace/") + s[0], std::string("SaveEngFile in place ") + s[1], 1.5);
    for (auto &s : sizes)
        AddTimed(rows, std::string("Refresh/") + s[0], std::string("RefreshEntryList ") + s[1], 0);
    for (auto &s : sizes)
        AddTimed(rows, std::string("OnSet/") + s[0], std::string("OnSet last row ") + s[1], 0);
    AddTimed(rows, "Refuse/repeating", "LoadEngFile refuses 20,000 x one 4 MiB text", 0);
    AddTimed(rows, "Growth/Load", "Load per entry 32,767 vs 1,024", 1.5);
    AddTimed(rows, "Growth/Save", "Save per entry 21,845 vs 1,024", 1.5);
    AddTimed(rows, "Growth/Save-shm", "  same, on /dev/shm (no disk flush)", 1.5);
    AddTimed(rows, "Growth/Refresh", "Refresh per entry 32,767 vs 1,024", 1.5);
    // The text-max count is taken from the workload, where the packing loop sets it.
    const std::string textMax = "text-max " + Count(static_cast<long long>(W("text-max").entries));
    AddTimed(rows, "Dump/text-max", "engtool dump " + textMax, 2.0);
    AddTimed(rows, "Dump/save-max", "engtool dump save-max 21,845", 2.0);
    AddTimed(rows, "Build/text-max", "engtool build " + textMax, 2.0);
    AddTimed(rows, "Build/save-max", "engtool build save-max 21,845", 2.0);
    AddTimed(rows, "BuildParse/text-max", "  parse alone " + textMax, 0);
    AddTimed(rows, "BuildParse/save-max", "  parse alone save-max 21,845", 0);
    AddTimed(rows, "Diff/3000", "engtool diff 3,000 entries, 300 changed", 0);
    AddTimed(rows, "Merge/3000", "engtool merge 3,000 entries, 30 conflicts", 0);

    // This is heap per entry beyond the texts' own bytes. For example, held 120,000 B with
    // entryBytes 50,000 over 2,000 entries gives 35.0, which meets 48.
    double perEntry = static_cast<double>(memory.held - memory.entryBytes) / static_cast<double>(memory.entries);
    rows.push_back({"Table heap, typical 2,000", Count(memory.held) + " B", Count(memory.entryBytes) + " B entries",
                    Fixed(perEntry, 1) + " B/entry", "<= 48 B/entry", perEntry <= 48 ? "met" : "NOT MET"});
    // mallinfo2 counts blocks parked in glibc's per-thread cache as in use, so
    // it may move by a few blocks; one leaked 32-byte block per cycle would
    // add 32 B x cycles.
    long long cacheSlack = 32LL * memory.cycles / 10;
    // Met only when the counted growth is exactly zero and mallinfo2's growth stays below the
    // slack. With 1,000 cycles the slack is 3,200 B, a tenth of the 32,000 B that one leaked block
    // per cycle would add.
    rows.push_back({"Heap growth, " + Count(memory.cycles) + " x load+close", Count(memory.grownCounted) + " B",
                    Count(memory.grownMallinfo) + " B mallinfo2", "-", "0 B (mallinfo2 < " + Count(cacheSlack) + ")",
                    memory.grownCounted == 0 && memory.grownMallinfo < cacheSlack ? "met" : "NOT MET"});

    PrintRows(out, rows);
    // The note carries mallinfo2's view of the table's heap, beside the counted figure in the
    // table-heap row.
    fprintf(out,
            "Baselines: Load = one read() + malloc/memcpy per entry into a plain array; Save = write of the\n"
            "same bytes to a temporary file, fsync, rename (then the directory fsync'ed, as the layer's\n"
            "ReplaceFileA does, in the \"same\" rows, the durable baseline the goal is set against); in place =\n"
            "a copy of the old bytes written under a temporary name and fsync'ed, renamed, the directory\n"
            "fsync'ed, the new bytes over the file, its end set, fsync, the copy removed; Refresh and OnSet =\n"
            "rows copied into a\n"
            "std::vector<std::string>; growth = per entry at 1,024 entries. Heap figures count every block\n"
            "(malloc and new) with its size word; mallinfo2 says %s B for the table. The heap is not\n"
            "trimmed during the run.\n",
            Count(memory.heldMallinfo).c_str());
    fprintf(out,
            "engtool: dump = LoadEngFile + its text written to a file in /dev/shm, against LoadEngFile + a\n"
            "write of the same bytes; build = the text parsed into the table + SaveEngFile, against each line's text\n"
            "copied as it stands + SaveEngFile (\"parse alone\" leaves the save out of both); diff and\n"
            "merge = the comparison of the loaded texts alone, against one table copied and compared entry by\n"
            "entry with the other two.\n");
}

} // namespace bench
