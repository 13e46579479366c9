// printf directives in entries' texts, as gettext's own tools see them: a
// text is a C format string when xgettext would flag it "c-format", and a
// translation must keep its msgid's directives as msgfmt --check demands.
// Both questions go to libgettextpo's format check; engtool parses no
// directives itself.
#pragma once

#include <string>

// Whether xgettext would flag this text (UTF-8) "c-format": it holds a '%'
// and is a valid C format string (every '%' begins a directive, "%%" too).
bool HoldsCDirectives(const std::string &text);

// Why the msgstr's directives do not match the msgid's, in the library's
// words; "" when they match (or the msgid is no valid format string, which
// msgfmt --check does not hold against a translation either).
std::string CDirectivesDiffer(const std::string &msgid, const std::string &msgstr);
