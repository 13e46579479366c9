// The heart of po-import: the messages of a PO text, read by gettext's own
// library, checked against the loaded table and their translations put in.
// Each message's msgctxt names its entry; a msgid that no longer matches the
// entry's text is stale.
#include "po_import.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "command_input.h"
#include "entry_id.h"
#include "entry_table.h"
#include "po_c_format.h"
#include "po_entry_text.h"
#include "po_file.h"
#include "po_import_run.h"
#include "po_message_entry.h"
#include "po_translation.h"
#include "po_zero_escapes.h"
#include "report.h"

namespace {

bool IsUtf8Name(std::string charset)
{
    for (char &c : charset)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return charset == "UTF-8" || charset == "UTF8";
}

struct Change {
    size_t k;
    std::string bytes;
};

// Checks every message against the loaded table and collects the
// translations, one step per question a message must answer.
class Collecting {
public:
    Collecting(const ImportRun &run, std::vector<Change> *changes, Tally *tally)
        : run_(run), changes_(changes), tally_(tally), seen_(EntryTable::Count(), false)
    {}

    // false when anything was reported.
    bool Ok() const { return ok_; }
    size_t Faults() const { return faults_; }

    void Message(po_message_t m, const std::string &place)
    {
        if (po_message_is_obsolete(m))
            return;
        const char *context = po_message_msgctxt(m);
        const char *msgid = po_message_msgid(m);
        if (context == nullptr && *msgid == '\0')
            return; // the header
        long k = EntryOfMessage(m, context, msgid, seen_.size(), run_, place, fault_);
        if (k < 0 || !FirstForEntry(m, static_cast<size_t>(k), place))
            return;
        std::string id = EntryName(static_cast<size_t>(k));
        const char *msgstr = po_message_msgstr(m);
        if (LeftOut(m, msgstr, place, id))
            return;
        // A translation of some other text is refused; one that is already
        // in place (a second import) changes nothing.
        std::string current = PoText(EntryTable::At(static_cast<size_t>(k)));
        if (current != msgid && current != msgstr) {
            Stale(current, msgid, place, id);
            return;
        }
        if (EscapesDiffer(current, msgid, msgstr, place, id) || DirectivesDiffer(m, current, msgid, msgstr, place, id))
            return;
        Change change{static_cast<size_t>(k), {}};
        if (!TranslationBytes(msgstr, id, run_, place, &change.bytes, fault_))
            return;
        ++tally_->translated;
        changes_->push_back(std::move(change));
    }

    // Counts, and with --list lists, the entries that no message named.
    void Unnamed()
    {
        for (size_t k = 0; k < seen_.size(); ++k) {
            if (seen_[k])
                continue;
            ++tally_->noMessage;
            List(std::string(run_.engArg) + ": " + EntryName(k) + ": no message in " + run_.shown);
        }
    }

private:
    void List(const std::string &line)
    {
        if (run_.options.list)
            tally_->listed.push_back(line);
    }

    // Whether this is the entry's one message, and a singular one.
    bool FirstForEntry(po_message_t m, size_t k, const std::string &place)
    {
        std::string id = EntryName(k);
        if (seen_[k]) {
            fault_(place, id + ": a second message for the same entry");
            return false;
        }
        seen_[k] = true;
        if (po_message_msgid_plural(m) != nullptr) {
            fault_(place, id + ": plural forms have no place in an ENG file");
            return false;
        }
        return true;
    }

    // A fuzzy or untranslated message is counted and left out.
    bool LeftOut(po_message_t m, const char *msgstr, const std::string &place, const std::string &id)
    {
        if (po_message_is_fuzzy(m)) {
            ++tally_->fuzzy;
            List(place + ": " + id + ": fuzzy, left out");
            return true;
        }
        if (*msgstr == '\0') {
            ++tally_->untranslated;
            List(place + ": " + id + ": untranslated, left out");
            return true;
        }
        return false;
    }

    // A translation made for another text: an error, or with --skip-stale a
    // warning, its entry keeping its text.
    void Stale(const std::string &current, const char *msgid, const std::string &place, const std::string &id)
    {
        std::string what = id + ": the msgid " + Quoted(msgid) + " no longer matches the entry's text in " +
                           run_.engArg + ", now " + Quoted(current);
        if (SpeltOut(current) == msgid)
            what = id + ": the msgid " + Quoted(msgid) +
                   " spells the entry's control bytes out as escapes (\\a, \\b, \\f or \\v as a backslash and a "
                   "letter, written \\\\a etc. in the PO file), as a tool that writes gettext's escapes back as "
                   "text leaves it, so it no longer matches the entry's text in " +
                   run_.engArg;
        if (run_.options.skipStale) {
            if (!run_.options.survey)
                Warn(place, what + "; skipped, the entry keeps its text");
            ++tally_->stale;
            List(place + ": " + id + ": stale, left out");
        } else {
            fault_(place, what + "; update the PO file from a fresh po-export with msgmerge, or import with "
                                 "--skip-stale");
        }
    }

    // A translation whose backslashes are not its msgid's: most often
    // escapes a tool wrote back as text (\\ for \, \a for the bell).
    bool EscapesDiffer(const std::string &current, const char *msgid, const char *msgstr, const std::string &place,
                       const std::string &id)
    {
        std::string lacked = current == msgstr || run_.options.escapesAsIs ? "" : SequencesMsgidLacks(msgid, msgstr);
        if (lacked.empty())
            return false;
        fault_(place, id + ": the msgstr holds " + lacked +
                          ", which its msgid does not: a tool may have written escapes back as text; mend the "
                          "msgstr, or import it as it is with --escapes-as-is");
        return true;
    }

    // A translation that drops, adds or changes a printf directive of its
    // msgid, as msgfmt --check finds it: checked where the message is
    // flagged c-format, or its msgid is a format string and a tool dropped
    // the flag.
    bool DirectivesDiffer(po_message_t m, const std::string &current, const char *msgid, const char *msgstr,
                          const std::string &place, const std::string &id)
    {
        if (current == msgstr || run_.options.formatsAsIs)
            return false;
        if (!po_message_is_format(m, "c-format") && !HoldsCDirectives(msgid))
            return false;
        std::string why = CDirectivesDiffer(msgid, msgstr);
        if (why.empty())
            return false;
        fault_(place, id + ": the msgstr's printf directives (%s, %d, %1$s, ...) do not match its msgid's: " + why +
                          "; mend the msgstr, or import it as it is with --formats-as-is");
        return true;
    }

    const ImportRun &run_;
    std::vector<Change> *changes_;
    Tally *tally_;
    std::vector<bool> seen_;
    bool ok_ = true;
    size_t faults_ = 0;
    Fault fault_ = [this](const std::string &where, const std::string &what) {
        ++faults_;
        if (!run_.options.survey)
            Report(where, what);
        ok_ = false;
    };
};

// Checks every message against the loaded table and collects the
// translations; false when anything was reported.
bool CollectChanges(po_file_t file, const std::vector<size_t> &lines, const ImportRun &run,
                    std::vector<Change> *changes, Tally *tally)
{
    Collecting collecting(run, changes, tally);
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    size_t index = 0;
    for (po_message_t m = po_next_message(it); m != nullptr; m = po_next_message(it), ++index) {
        size_t faults = collecting.Faults();
        collecting.Message(m, index < lines.size() ? run.shown + ":" + std::to_string(lines[index]) : run.shown);
        tally->refused += collecting.Faults() > faults;
    }
    po_message_iterator_free(it);
    collecting.Unnamed();
    return collecting.Ok();
}

// Messages under a domain directive belong to another catalog, which an ENG
// file has no place for: each is an error, naming its entry.
bool CheckDomains(po_file_t file, const std::string &shown)
{
    bool ok = true;
    for (const char *const *domain = po_file_domains(file); *domain != nullptr; ++domain) {
        if (strcmp(*domain, "messages") == 0)
            continue;
        po_message_iterator_t it = po_message_iterator(file, *domain);
        for (po_message_t m = po_next_message(it); m != nullptr; m = po_next_message(it)) {
            const char *context = po_message_msgctxt(m);
            std::string entry =
                context != nullptr ? "entry " + OneLine(context) : "the message " + Quoted(po_message_msgid(m));
            Report(shown, entry + ": under the directive 'domain \"" + std::string(*domain) +
                              "\"'; an ENG file has one catalog, so the directive has no place here");
            ok = false;
        }
        po_message_iterator_free(it);
    }
    return ok;
}

} // namespace

bool ImportPoText(const std::string &poText, const char *poArg, const char *engArg, const PoImportOptions &options,
                  Tally *tally)
{
    const std::string shown = InputName(poArg);
    // A UTF-8 byte order mark, which some editors put at the start; the
    // library takes it for a syntax error.
    const std::string text = poText.compare(0, 3, "\xEF\xBB\xBF") == 0 ? poText.substr(3) : poText;
    if (!CheckZeroEscapes(text, shown))
        return false;
    po_file_t file = ReadPoFile(poArg, text);
    if (file == nullptr)
        return false;
    std::string charset = HeaderCharset(file);
    std::vector<Change> changes;
    bool ok;
    if (!charset.empty() && !IsUtf8Name(charset)) {
        Report(shown, "the charset is " + charset + "; engtool reads UTF-8 (msgconv -t UTF-8 converts it)");
        ok = false;
    } else {
        bool domains = CheckDomains(file, shown);
        std::vector<size_t> lines = MessageLines(text);
        // Lines only where the text's messages are the library's.
        if (lines.size() != MessageCount(file))
            lines.clear();
        const std::string table = ReferenceName(engArg, options.name);
        // A survey counts the faulty messages and goes on with the rest.
        ok = (CollectChanges(file, lines, {shown, engArg, table, options}, &changes, tally) || options.survey) &&
             domains;
    }
    po_file_free(file);
    for (size_t c = 0; ok && c < changes.size(); ++c) {
        char *copy = EntryTable::CopyText(changes[c].bytes.data(), changes[c].bytes.size());
        if (copy == nullptr) {
            Report(engArg, "not enough memory for the translations");
            return false;
        }
        EntryTable::Replace(changes[c].k, copy);
    }
    return ok;
}

bool ImportPoText(const std::string &poText, const char *poArg, const char *engArg, bool skipStale, Tally *tally)
{
    PoImportOptions options;
    options.skipStale = skipStale;
    return ImportPoText(poText, poArg, engArg, options, tally);
}
