// Escapes in a PO text that stand for a zero byte (\0, \000, \x0, \x00, ...):
// gettext's library reads one as the string's end, so the rest would be
// lost. They are found in the text itself, before the library reads it.
#pragma once

#include <string>

// Reports each message whose strings hold an escaped zero byte, naming its
// entry (its msgctxt) and line, with shown as the file's name; false when
// there was one.
bool CheckZeroEscapes(const std::string &text, const std::string &shown);
