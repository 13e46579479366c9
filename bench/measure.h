// Timing a figure against its baselines: the steps alternate, each round
// starting with another one, and the medians are compared.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

template <class F> double Seconds(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v);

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
extern std::map<std::string, Figures> results; // by benchmark name

// Counters for Google Benchmark's table and the figures for the summary; the
// last run of a benchmark is the one it reports.
void Finish(benchmark::State &state, const std::string &key, const Samples &s);

// The large workload's time per entry (figure) against the small one's.
void FinishGrowth(benchmark::State &state, const std::string &key, const Samples &s, size_t small, size_t large);

// Hands the command line to Google Benchmark, with a default of
// --benchmark_min_time=0.3 that keeps a whole run near a minute (the flag
// overrides it). False after printing what was not understood.
bool StartBenchmarks(int argc, char **argv);

// Runs the registered benchmarks, then prints the summary: to stderr when
// Google Benchmark's own output is in another format than the console's, so
// that it stays readable as such.
void RunBenchmarks(void (*printSummary)(FILE *out));

} // namespace bench
