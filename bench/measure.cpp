/*
 * Reduces each benchmark's samples to medians, stores them in results under a key for the summary,
 * and shows them as Google Benchmark counters. StartBenchmarks must run first: it picks
 * summaryOut, which RunBenchmarks prints to after every benchmark has run.
 */
#include "measure.h"

#include <algorithm>

namespace bench {

std::map<std::string, Figures> results;

namespace {

FILE *summaryOut = stdout;

} // namespace

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t h = v.size() / 2;
    // Even counts average the middle pair: 4, 1, 3, 2 sorts to 1, 2, 3, 4, and h = 2 gives (2 + 3)
    // / 2 = 2.5.
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

void Finish(benchmark::State &state, const std::string &key, const Samples &s)
{
    Figures f{Median(s.times[0]), Median(s.times[1]), Median(s.times[2])};
    results[key] = f;
    state.counters["fig_us"] = f.figure * 1e6;
    state.counters["base_us"] = f.baseline * 1e6;
    // An absent baseline gives a ratio of 0 rather than a division by zero.
    state.counters["ratio"] = f.baseline > 0 ? f.figure / f.baseline : 0;
    // Only a third step fills times[2], since the median of an empty list is 0.
    if (f.baseline2 > 0) {
        state.counters["base2_us"] = f.baseline2 * 1e6;
        state.counters["ratio2"] = f.figure / f.baseline2;
    }
}

void FinishGrowth(benchmark::State &state, const std::string &key, const Samples &s, size_t small, size_t large)
{
    // Per entry: 3.2 ms over 32,000 entries gives 100 ns.
    Figures f{Median(s.times[0]) / static_cast<double>(large), Median(s.times[1]) / static_cast<double>(small)};
    results[key] = f;
    state.counters["ns_entry_large"] = f.figure * 1e9;
    state.counters["ns_entry_small"] = f.baseline * 1e9;
    state.counters["ratio"] = f.baseline > 0 ? f.figure / f.baseline : 0;
}

bool StartBenchmarks(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    static char minTime[] = "--benchmark_min_time=0.3";
    bool hasMinTime = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        hasMinTime = hasMinTime || a.rfind("--benchmark_min_time", 0) == 0;
        if (a.rfind("--benchmark_format=", 0) == 0 && a != "--benchmark_format=console")
            summaryOut = stderr;
    }
    if (!hasMinTime)
        args.insert(args.begin() + 1, minTime);
    int count = static_cast<int>(args.size());
    // Initialize expects an argv ending in a null pointer, which count does not include.
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

void RunBenchmarks(void (*printSummary)(FILE *out))
{
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary(summaryOut);
}

} // namespace bench
