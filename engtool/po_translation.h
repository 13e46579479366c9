// What a translation is checked for before it becomes an entry's bytes:
// characters Windows-1252 cannot hold (or, with --fold, their look-alikes),
// and escapes that a tool wrote back as text.
#pragma once

#include <string>

#include "po_import_run.h"

// The entry's bytes for a translation, or false after reporting every
// character that Windows-1252 cannot hold. With fold, look-alikes are
// replaced first and listed.
bool TranslationBytes(const char *msgstr, const std::string &id, const ImportRun &run, const std::string &place,
                      std::string *bytes, const Fault &fault);

// The backslash sequences of msgstr that msgid lacks, as a list that says
// they are spelt out and how the PO file writes them; "" when none.
std::string SequencesMsgidLacks(const std::string &msgid, const std::string &msgstr);

// A text with its bell, backspace, form feed and vertical tab spelt out as
// gettext's escapes, as tools that write those escapes back as text leave it.
std::string SpeltOut(const std::string &text);
