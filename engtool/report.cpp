// The error reporter: Report, Warn and the count of errors left out after
// the first kMostReports.
#include "report.h"

#include <climits>
#include <cstdio>

namespace {

int gReports = 0;
int gMostReports = kMostReports;

} // namespace

void Report(const std::string &where, const std::string &what)
{
    if (++gReports > gMostReports)
        return;
    // A line about no one place has none.
    std::string line = "engtool: " + (where.empty() ? "" : where + ": ") + what + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

void Warn(const std::string &where, const std::string &what)
{
    std::string line = "engtool: " + where + ": warning: " + what + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

const char kInUse[] = "in use by another program (engtool waited about 5 seconds for it)";

void ReportEveryError()
{
    gMostReports = INT_MAX;
}

void ReportLeftOut()
{
    if (gReports > gMostReports) {
        int more = gReports - gMostReports;
        fprintf(stderr, "engtool: and %d more error%s\n", more, more == 1 ? "" : "s");
        fflush(stderr);
    }
}
