// Walking a PO text's lines: each one's kind, keyword and text, as the text
// has them.
#include "po_line_walk.h"

#include <algorithm>

namespace {

std::string_view WithoutLeadingBlanks(std::string_view line)
{
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    return line;
}

// A line's kind and keyword, its leading blanks already gone. An obsolete
// message's lines are its keywords and strings after "#~"; "#~|" (its
// previous msgid) and a "#~" with nothing of the kind after it stay comments.
PoLine Classified(size_t number, std::string_view text)
{
    PoLine line{number, PoLineKind::Keyword, false, text, {}};
    if (text.compare(0, 2, "#~") == 0 && text.compare(0, 3, "#~|") != 0) {
        std::string_view rest = WithoutLeadingBlanks(text.substr(2));
        if (!rest.empty() && rest[0] != '#') {
            line.obsolete = true;
            line.text = rest;
        }
    }
    if (line.text.empty())
        line.kind = PoLineKind::Blank;
    else if (line.text[0] == '#')
        line.kind = PoLineKind::Comment;
    else if (line.text[0] == '"')
        line.kind = PoLineKind::Continuation;
    else
        line.keyword = line.text.substr(0, line.text.find_first_of(" \t\""));
    return line;
}

} // namespace

void WalkPoLines(const std::string &text, const std::function<void(const PoLine &)> &visit)
{
    size_t number = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line = WithoutLeadingBlanks(std::string_view(text.data() + pos, end - pos));
        pos = end + 1;
        visit(Classified(++number, line));
    }
}

bool FirstQuoted(std::string_view line, std::string_view *contents)
{
    size_t open = line.find('"');
    size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close == std::string_view::npos)
        return false;
    *contents = line.substr(open + 1, close - open - 1);
    return true;
}
