// Splitting a command's arguments into options and operands, and the nearest
// known word for a mistyped one.
#include "command_line.h"

#include <algorithm>
#include <cstring>

namespace {

// Letters added, removed or changed, and neighbours swapped, to make a into b.
size_t EditDistance(const std::string &a, const std::string &b)
{
    // A table of (|a|+1) by (|b|+1) cells: d[i][j] is the distance between the first i letters of
    // a and the first j letters of b. The first row and the first column count pure insertions or
    // deletions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of two neighbours costs 1 rather than 2: "exprot" to "export" gives 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// Whether word is one of the hyphen-separated parts of name ("export" of
// "po-export").
bool IsPartOf(const std::string &word, const std::string &name)
{
    size_t at = 0;
    // "at <= size" lets a part after a final hyphen be checked. After the last part, at passes
    // size and the loop ends.
    while (at <= name.size()) {
        size_t end = name.find('-', at);
        if (end == std::string::npos)
            end = name.size();
        // end > at skips the empty parts left by doubled, leading or trailing hyphens.
        if (end > at && name.compare(at, end - at, word) == 0 && end - at == word.size())
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

std::string NearestWord(const std::string &word, const std::vector<std::string> &known)
{
    // A part of exactly one name is that name.
    std::string part;
    size_t parts = 0;
    // The exact word is skipped. If word is a part of two or more names, none is picked this way,
    // and the edit distance decides.
    for (const std::string &candidate : known)
        if (candidate != word && IsPartOf(word, candidate)) {
            part = candidate;
            ++parts;
        }
    if (parts == 1)
        return part;
    std::string best;
    size_t bestDistance = 0;
    for (const std::string &candidate : known) {
        size_t distance = EditDistance(word, candidate);
        // Strict "<" keeps the earliest of equally near candidates, in the order of known.
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // Near enough: at most two changes, and fewer than half its letters.
    if (best.empty() || bestDistance > 2 || 2 * bestDistance >= best.size())
        return "";
    // Reached only when the candidate passes, measured against the candidate's length. "exprot"
    // gives "export" (1 change, 6 letters), but "ab" against "ac" (1 change, 2 letters) gives "".
    // An empty known also gives "".
    return best;
}

ParsedArgs ParseArgs(int count, char **args, const std::vector<std::string> &allowed)
{
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (int i = 0; i < count; ++i) {
        const char *arg = args[i];
        // "-" alone is an operand, and so is every argument after "--".
        if (optionsEnded || arg[0] != '-' || strcmp(arg, "-") == 0) {
            parsed.operands.push_back(arg);
        } else if (strcmp(arg, "--") == 0) {
            // "--" itself is kept neither as an option nor as an operand.
            optionsEnded = true;
        } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            // Help is recorded and parsing goes on, so the operands and options around it are
            // still collected.
            parsed.help = true;
        } else if (std::find(allowed.begin(), allowed.end(), arg) != allowed.end()) {
            parsed.options.push_back(arg);
        } else if (std::find(allowed.begin(), allowed.end(), std::string(arg) + "=") != allowed.end() &&
                   i + 1 < count) {
            // "--name VALUE" consumes the next argument. When "--name" is the last argument, it
            // falls through to the unknown option.
            parsed.options.push_back(std::string(arg) + "=" + args[++i]);
        } else if (const char *equals = strchr(arg, '=');
                   equals != nullptr &&
                   std::find(allowed.begin(), allowed.end(), std::string(arg, equals + 1)) != allowed.end()) {
            // "--name=VALUE" is accepted when its part up to and including '=' is allowed.
            parsed.options.push_back(arg);
        } else if (parsed.unknownOption.empty()) {
            // Only the first unknown option is kept; later ones are dropped.
            parsed.unknownOption = arg;
        }
    }
    return parsed;
}

const char *OptionValue(const ParsedArgs &parsed, const std::string &option)
{
    const char *value = nullptr;
    // A prefix match that includes the '=' ending option. Later matches overwrite earlier ones, so
    // the last given counts. The pointer points into parsed.options and is valid while parsed
    // lives unchanged.
    for (const std::string &given : parsed.options)
        if (given.size() >= option.size() && given.compare(0, option.size(), option) == 0)
            value = given.c_str() + option.size();
    return value;
}
