// The table a benchmark prints after Google Benchmark's own output: one row
// per figure, with its baseline, their ratio, the goal and whether it was met.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Row {
    std::string workload, figure, baseline, ratio, goal, result;
};

// A count with its thousands set apart by commas ("32,767").
std::string Count(long long n);
// A time in ms, us or ns, whichever reads best.
std::string Time(double seconds);
// A number with that many decimals.
std::string Fixed(double value, int decimals);

// The title, the heading and the rows, each column as wide as its widest cell.
void PrintRows(FILE *out, const std::vector<Row> &rows);

} // namespace bench
