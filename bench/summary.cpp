#include "summary.h"

#include <algorithm>
#include <string>
#include <vector>

#include "table_memory.h"
#include "measure.h"
#include "workloads.h"

namespace bench {

namespace {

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

} // namespace

void PrintSummary(FILE *out)
{
    std::vector<Row> rows;
    const char *sizes[][2] = {
        {"typical", "typical 2,000"}, {"save-max", "save-max 21,845"}, {"read-max", "read-max 32,767"}};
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
    rows.push_back({"Table heap, typical 2,000", Count(memory.held) + " B", Count(memory.entryBytes) + " B entries",
                    Fixed(perEntry, 1) + " B/entry", "<= 48 B/entry", perEntry <= 48 ? "met" : "NOT MET"});
    // mallinfo2 counts blocks parked in glibc's per-thread cache as in use, so
    // it may move by a few blocks; one leaked 32-byte block per cycle would
    // add 32 B x cycles.
    long long cacheSlack = 32LL * memory.cycles / 10;
    rows.push_back({"Heap growth, " + Count(memory.cycles) + " x load+close", Count(memory.grownCounted) + " B",
                    Count(memory.grownMallinfo) + " B mallinfo2", "-", "0 B (mallinfo2 < " + Count(cacheSlack) + ")",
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
    fprintf(out,
            "Baselines: Load = one read() + malloc/memcpy per entry into a plain array; Save = write of the\n"
            "same bytes to a temporary file, fsync, rename (then the directory fsync'ed, as the layer's\n"
            "ReplaceFileA does, in the \"same\" rows, the durable baseline the goal is set against); in place =\n"
            "a copy of the old bytes written and fsync'ed, the new bytes over the file, its end set, fsync, the\n"
            "copy removed; Refresh and OnSet = rows copied into a\n"
            "std::vector<std::string>; growth = per entry at 1,024 entries. Heap figures count every block\n"
            "(malloc and new) with its size word; mallinfo2 says %s B for the table. The heap is not\n"
            "trimmed during the run.\n",
            Count(memory.heldMallinfo).c_str());
    fprintf(out,
            "engtool: dump = LoadEngFile + its text written to a file in /dev/shm, against LoadEngFile + a\n"
            "write of the same bytes; build = the text parsed into the table + SaveEngFile, against each line's text\n"
            "copied as it stands + SaveEngFile (\"parse alone\" leaves the save out of both).\n");
}

} // namespace bench
