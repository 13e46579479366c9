// How engtool tells of trouble: every error and warning is one line on
// stderr, "engtool: where: what", and after kMostReports errors the rest are
// only counted.
#pragma once

#include <string>

// Writes "engtool: where: what" and a line feed to stderr. After the first
// kMostReports lines the rest are only counted, for ReportLeftOut.
void Report(const std::string &where, const std::string &what);
const int kMostReports = 20;
// "engtool: ... and N more errors", when lines were left out.
void ReportLeftOut();
// From now on every error is written, none left out.
void ReportEveryError();
// Writes "engtool: where: warning: what" to stderr. Warnings are never left
// out and do not count towards kMostReports, so they hide no error.
void Warn(const std::string &where, const std::string &what);

// What a file another program holds is said to be. The file functions wait
// about five seconds for it (CreateFileWaiting: 500 steps of 10 ms).
extern const char kInUse[];
