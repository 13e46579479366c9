// po-export: an ENG file as a PO template, written by gettext's own library.
// Message contexts are entry IDs; msgids are the entries' texts in UTF-8.
#include <cstring>
#include <string>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "entry_id.h"
#include "entry_table.h"
#include "po_c_format.h"
#include "po_entry_text.h"
#include "po_file.h"

namespace {

const char kHeader[] = "Project-Id-Version: PACKAGE VERSION\n"
                       "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
                       "Last-Translator: FULL NAME <EMAIL@ADDRESS>\n"
                       "Language-Team: LANGUAGE <LL@li.org>\n"
                       "Language: \n"
                       "MIME-Version: 1.0\n"
                       "Content-Type: text/plain; charset=UTF-8\n"
                       "Content-Transfer-Encoding: 8bit\n";
const char kHeaderComment[] = "Entries of an ENG file: msgctxt is the entry's ID, and the reference\n"
                              "names the file and the ID. The byte 04 is written as U+2404.\n";

} // namespace

int RunPoExport(const char *engArg, const char *poArg, const char *name)
{
    if (!LoadForCommand(engArg))
        return kExitFailed;
    po_file_t file = po_file_create();
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, kHeader);
    po_message_set_comments(header, kHeaderComment);
    po_message_insert(it, header);
    size_t n = EntryTable::Count();
    const std::string reference = ReferenceName(engArg, name);
    // An empty text is a message like any other: with its msgctxt it is not
    // the header, which is the one message with an empty msgid and no msgctxt.
    for (size_t k = 0; k < n; ++k) {
        po_message_t m = po_message_create();
        po_message_set_msgctxt(m, EntryId(k).c_str());
        const std::string text = PoText(EntryTable::At(k));
        po_message_set_msgid(m, text.c_str());
        // Flagged as xgettext flags it, so that msgfmt --check and PO
        // editors hold a translation to the same directives.
        if (HoldsCDirectives(text))
            po_message_set_format(m, "c-format", 1);
        po_message_set_msgstr(m, "");
        // The ID as the reference's line number, written as gettext's tools
        // write it back, so that the references of a template and of a
        // translation merged with it are the same.
        po_message_add_filepos(m, reference.c_str(), k);
        po_message_insert(it, m);
    }
    po_message_iterator_free(it);
    EntryTable::Clear();
    std::string text;
    bool ok = PoFileText(file, &text);
    po_file_free(file);
    ok = ok && SaveBytesForCommand(poArg != nullptr ? poArg : "-", text);
    return ok ? kExitOk : kExitFailed;
}
