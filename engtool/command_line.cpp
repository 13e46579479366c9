#include "command_line.h"

#include <algorithm>
#include <cstring>

namespace {

// Letters added, removed or changed to make a into b.
size_t EditDistance(const std::string &a, const std::string &b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string NearestWord(const std::string &word, const std::vector<std::string> &known)
{
    std::string best;
    size_t bestDistance = 0;
    for (const std::string &candidate : known) {
        size_t distance = EditDistance(word, candidate);
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // Near enough: at most two changes, and fewer than half its letters.
    if (best.empty() || bestDistance > 2 || 2 * bestDistance >= best.size())
        return "";
    return best;
}

ParsedArgs ParseArgs(int count, char **args, const std::vector<std::string> &allowed)
{
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (int i = 0; i < count; ++i) {
        const char *arg = args[i];
        if (optionsEnded || arg[0] != '-' || strcmp(arg, "-") == 0) {
            parsed.operands.push_back(arg);
        } else if (strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            parsed.help = true;
        } else if (std::find(allowed.begin(), allowed.end(), arg) != allowed.end()) {
            parsed.options.push_back(arg);
        } else if (parsed.unknownOption.empty()) {
            parsed.unknownOption = arg;
        }
    }
    return parsed;
}
