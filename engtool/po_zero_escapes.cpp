// Finding the escapes of a zero byte in a PO text before gettext's library
// reads it.
#include "po_zero_escapes.h"

#include <string_view>

#include "codepage.h"
#include "report.h"

namespace {

// Whether a line of a PO file holds an escape that stands for a zero byte
// (\0, \000, \x0, \x00, ...), which the library reads as the string's end:
// the rest would be lost. Octal escapes take up to three digits, hex escapes
// every hex digit that follows, as in C.
bool HasZeroEscape(std::string_view line)
{
    size_t at = 0;
    while ((at = line.find('\\', at)) != std::string_view::npos && at + 1 < line.size()) {
        size_t end = at + 1;
        unsigned value = 1;
        if (line[end] >= '0' && line[end] <= '7') {
            value = 0;
            for (size_t digits = 0; digits < 3 && end < line.size() && line[end] >= '0' && line[end] <= '7'; ++digits)
                value = value * 8 + static_cast<unsigned>(line[end++] - '0');
        } else if (line[end] == 'x' && end + 1 < line.size() && layer::HexDigitValue(line[end + 1]) >= 0) {
            value = 0;
            for (++end; end < line.size() && layer::HexDigitValue(line[end]) >= 0; ++end)
                value = (value * 16 + static_cast<unsigned>(layer::HexDigitValue(line[end]))) & 0xFF;
        } else {
            ++end; // any other escape: the backslash and its letter
        }
        if (value == 0)
            return true;
        at = end;
    }
    return false;
}

// The first quoted string's contents on a line, escapes left as they are.
std::string QuotedOn(std::string_view line)
{
    size_t open = line.find('"');
    size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    return close == std::string_view::npos ? "" : std::string(line.substr(open + 1, close - open - 1));
}

} // namespace

bool CheckZeroEscapes(const std::string &text, const std::string &shown)
{
    bool ok = true;
    std::string context, keyword;
    size_t lineNumber = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        line.remove_prefix(first);
        if (line[0] != '"') {
            std::string word(line.substr(0, line.find_first_of(" \t\"")));
            if (word == "msgctxt")
                context = QuotedOn(line);
            else if (word == "msgid" && keyword != "msgctxt")
                context.clear();
            keyword = word;
        }
        if (keyword != "domain" && HasZeroEscape(line)) {
            std::string place = shown + ":" + std::to_string(lineNumber);
            std::string entry = context.empty() ? "a message without msgctxt" : "entry " + context;
            Report(place, entry + ": the " + keyword.substr(0, keyword.find('[')) +
                              " holds a zero byte (\\0), which ends an entry's text; what follows it would be lost");
            ok = false;
        }
    }
    return ok;
}
