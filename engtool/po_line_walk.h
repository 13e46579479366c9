// A PO text walked line by line, as its comments, keywords and strings stand
// in the text: gettext's library keeps no lines, so whatever must name a
// line, or see an escape before the library reads it, walks the text itself.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

enum class PoLineKind {
    Blank,        // spaces and tabs at most: between messages
    Comment,      // "#...", an obsolete message's "#~|" among them
    Keyword,      // msgctxt, msgid, msgstr[N], domain, or any other word, and what follows it
    Continuation, // a string that carries on the one of the keyword above
};

struct PoLine {
    size_t number; // from 1
    PoLineKind kind;
    // A keyword or string of an obsolete message, written after "#~".
    bool obsolete;
    // The line from its first character on, the spaces and tabs before it
    // gone; for an obsolete line, from after "#~" and the blanks that follow.
    std::string_view text;
    // A Keyword line's word: up to the first space, tab or quote.
    std::string_view keyword;
};

// Calls visit for each line of text, split at line feeds (a line feed at the
// very end begins no line of its own); nothing else is taken off a line.
void WalkPoLines(const std::string &text, const std::function<void(const PoLine &)> &visit);

// The contents of the first quoted string on a line, escapes left as they
// are; false when the line has no closing quote.
bool FirstQuoted(std::string_view line, std::string_view *contents);
