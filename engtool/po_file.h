// PO files read and written through gettext's own library, which reads and
// writes only files it opens by name: the PO text passes through a file in
// memory, and the library's errors become engtool's report lines.
#pragma once

#include <string>
#include <vector>

#include <gettext-po.h>

// The PO file named on the command line ("-": stdin), whose text has been
// read whole, parsed by the library; null after a report.
po_file_t ReadPoFile(const char *poArg, const std::string &text);

// The line where each message of the default domain begins (its msgctxt, or
// its msgid when it has none), in the order the library lists them, the
// header and obsolete messages included. The library keeps no lines, so they
// are found in the text itself.
std::vector<size_t> MessageLines(const std::string &text);
// The number of messages in the default domain, as the library lists them.
size_t MessageCount(po_file_t file);

// The name references give the table: given (po-export --name, po-import
// --name) when not null, else FILE.eng's own name without its folders, or
// "stdin" for "-".
std::string ReferenceName(const char *engArg, const char *given);

// The file's PO text as the library writes it; false after a report.
bool PoFileText(po_file_t file, std::string *text);

// The charset named in the header's Content-Type, or "" when none is named.
std::string HeaderCharset(po_file_t file);

// A library message, or any text, on one line: line feeds become spaces,
// trailing ones and spaces go, and so do the "..." the library joins the two
// halves of a pair with.
std::string OneLine(const char *text);

// A PO string's text in a message, quoted with gettext's escapes as the PO
// file writes it; past 40 characters it is cut, and a "…" after the closing
// quote marks the cut.
std::string Quoted(const std::string &utf8);

// Called when gettext's library reports a fatal error, after the report; it
// must not return to the library. By default it ends the process (exit 2).
extern void (*gOnFatalPoError)();
