// The table printed after Google Benchmark's own output: each figure, its
// baseline, their ratio and the goal.
#pragma once

#include <cstdio>

namespace bench {

void PrintSummary(FILE *out);

} // namespace bench
