// Finding the escapes of a zero byte in a PO text before gettext's library
// reads it.
#include "po_zero_escapes.h"

#include <string_view>

#include "codepage.h"
#include "po_line_walk.h"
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

} // namespace

bool CheckZeroEscapes(const std::string &text, const std::string &shown)
{
    bool ok = true;
    std::string context, keyword;
    // An obsolete message is never imported: what its strings hold costs
    // nothing.
    WalkPoLines(text, [&](const PoLine &line) {
        if (line.obsolete || (line.kind != PoLineKind::Keyword && line.kind != PoLineKind::Continuation))
            return;
        if (line.kind == PoLineKind::Keyword) {
            std::string_view quoted;
            if (line.keyword == "msgctxt")
                context = FirstQuoted(line.text, &quoted) ? std::string(quoted) : "";
            else if (line.keyword == "msgid" && keyword != "msgctxt")
                context.clear();
            keyword = line.keyword;
        }
        if (keyword != "domain" && HasZeroEscape(line.text)) {
            std::string place = shown + ":" + std::to_string(line.number);
            std::string entry = context.empty() ? "a message without msgctxt" : "entry " + context;
            Report(place, entry + ": the " + keyword.substr(0, keyword.find('[')) +
                              " holds a zero byte (\\0), which ends an entry's text; what follows it would be lost");
            ok = false;
        }
    });
    return ok;
}
