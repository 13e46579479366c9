/*
 * Formats numbers into the text cells of summary rows, and prints the rows as a table whose
 * columns line up.
 */
#include "summary_table.h"

#include <algorithm>

namespace bench {

std::string Count(long long n)
{
    // Groups digits from the right: -1234567 gives digits "1234567" with commas before positions 1
    // and 4, so "-1,234,567".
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
    // Picks the unit by threshold: 0.0025 gives "2.50 ms" and 2e-5 gives "20.0 us". One second and
    // more stay in ms, so 1.5 gives "1500.00 ms".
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

void PrintRows(FILE *out, const std::vector<Row> &rows)
{
    Row head{"workload", "figure", "baseline", "ratio", "goal", "result"};
    // Widths are taken over the heading and every row before anything prints, so each column is as
    // wide as its widest cell.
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
        // Only the first five cells are padded, with two spaces after each, so the last column
        // leaves no trailing spaces.
        for (int c = 0; c < 5; ++c)
            fprintf(out, "%-*s  ", static_cast<int>(width[c]), cells[c]->c_str());
        fprintf(out, "%s\n", cells[5]->c_str());
    };
    fprintf(out, "\nSummary: medians of alternating runs, baseline measured in the same iterations\n");
    print(head);
    for (const Row &r : rows)
        print(r);
}

} // namespace bench
