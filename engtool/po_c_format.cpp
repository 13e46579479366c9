// The C format questions put to libgettextpo: a message made for the
// question, flagged c-format, and po_message_check_format's verdict on it.
#include "po_c_format.h"

#include <gettext-po.h>

#include "po_file.h"

namespace {

// What the library said about the message being checked; the handler is a
// plain function, so it writes here.
std::string gVerdict;

void OnFormatProblem(int severity, po_message_t, const char *, size_t, size_t, int, const char *text)
{
    if (severity == PO_SEVERITY_WARNING || !gVerdict.empty())
        return;
    gVerdict = OneLine(text);
}

void OnFormatProblemPair(int severity, po_message_t message, const char *filename, size_t lineno, size_t column,
                         int multiline, const char *text, po_message_t, const char *, size_t, size_t, int, const char *)
{
    OnFormatProblem(severity, message, filename, lineno, column, multiline, text);
}

const struct po_xerror_handler kFormatHandler = {OnFormatProblem, OnFormatProblemPair};

// The library's complaint about msgstr as the translation of msgid, both
// taken as C format strings; "" when it has none. The message lives in a
// file of its own, which frees it.
std::string CheckAsCFormat(const std::string &msgid, const std::string &msgstr)
{
    po_file_t file = po_file_create();
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    po_message_t m = po_message_create();
    po_message_set_msgid(m, msgid.c_str());
    po_message_set_msgstr(m, msgstr.c_str());
    po_message_set_format(m, "c-format", 1);
    po_message_insert(it, m);
    gVerdict.clear();
    po_message_check_format(m, &kFormatHandler);
    po_message_iterator_free(it);
    po_file_free(file);
    return gVerdict;
}

} // namespace

bool HoldsCDirectives(const std::string &text)
{
    if (text.find('%') == std::string::npos)
        return false;
    // A valid format string that takes arguments is told by a translation
    // without any; one that takes none ("100%%") checks clean as the
    // translation of a plain text, which an invalid one never does.
    return !CheckAsCFormat(text, "x").empty() || CheckAsCFormat("x", text).empty();
}

std::string CDirectivesDiffer(const std::string &msgid, const std::string &msgstr)
{
    return CheckAsCFormat(msgid, msgstr);
}
