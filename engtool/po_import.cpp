// po-import: the translations of a PO file, read by gettext's own library,
// put into an ENG file. Each message's msgctxt names its entry; a msgid that
// no longer matches the entry's text is stale.
#include "po_import.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codepage.h"
#include "codepage_1252.h"
#include "commands.h"
#include "dump_text.h"
#include "entry_table.h"
#include "po_entry_text.h"
#include "po_file.h"
#include "po_zero_escapes.h"

namespace {

bool IsUtf8Name(std::string charset)
{
    for (char &c : charset)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return charset == "UTF-8" || charset == "UTF8";
}

// The entry position that a msgctxt names, or -1 when it is not a number.
long EntryOfContext(const char *context)
{
    size_t length = strlen(context);
    if (length == 0 || length > 9 || strspn(context, "0123456789") != length)
        return -1;
    return strtol(context, nullptr, 10);
}

std::string Excerpt(const char *text)
{
    std::string excerpt = OneLine(text);
    return excerpt.size() > 40 ? excerpt.substr(0, 40) + "..." : excerpt;
}

struct Change {
    size_t k;
    std::string bytes;
};

// The entry a message's msgctxt names, or -1 after reporting why there is none.
long EntryOfMessage(const char *context, const char *msgid, size_t n, const char *engArg,
                    const std::function<void(const std::string &)> &fault)
{
    if (context == nullptr) {
        fault("the message \"" + Excerpt(msgid) + "\" has no msgctxt naming its entry");
        return -1;
    }
    long k = EntryOfContext(context);
    if (k < 0 || static_cast<size_t>(k) >= n) {
        fault("entry " + OneLine(context) + ": no such entry in " + engArg + " (" + std::to_string(n) + " entries)");
        return -1;
    }
    return k;
}

// The entry's bytes for a translation, or false after reporting every
// character that Windows-1252 cannot hold.
bool TranslationBytes(const char *msgstr, const std::string &id, std::string *bytes,
                      const std::function<void(const std::string &)> &fault)
{
    if (EntryText(msgstr, bytes))
        return true;
    std::string list;
    for (const cp1252::Missing &missing : cp1252::MissingChars(EntryUtf8(msgstr))) {
        list += list.empty() ? "" : ", ";
        list += "character " + std::to_string(missing.position);
        if (missing.cp < 0) {
            list += " (not UTF-8)";
            continue;
        }
        std::string shown;
        layer::AppendUtf8(shown, static_cast<char32_t>(missing.cp));
        list += " '" + shown + "' (" + cp1252::CodePointName(missing.cp) + ")";
    }
    fault(id + ": the msgstr holds what Windows-1252 cannot: " + list);
    return false;
}

// A text in a message, quoted and cut short where it is long.
std::string Quoted(const std::string &utf8)
{
    return "\"" + Excerpt(utf8.c_str()) + "\"";
}

struct ImportRun {
    const std::string &shown; // the PO file, as messages name it
    const char *engArg;
    bool skipStale;
};

// Checks every message against the loaded table and collects the
// translations; false when anything was reported.
bool CollectChanges(po_file_t file, const ImportRun &run, std::vector<Change> *changes, Tally *tally)
{
    size_t n = EntryTable::Count();
    std::vector<bool> seen(n, false);
    bool ok = true;
    std::function<void(const std::string &)> fault = [&](const std::string &what) {
        Report(run.shown, what);
        ok = false;
    };
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    for (po_message_t m = po_next_message(it); m != nullptr; m = po_next_message(it)) {
        if (po_message_is_obsolete(m))
            continue;
        const char *context = po_message_msgctxt(m);
        const char *msgid = po_message_msgid(m);
        if (context == nullptr && *msgid == '\0')
            continue; // the header
        long k = EntryOfMessage(context, msgid, n, run.engArg, fault);
        if (k < 0)
            continue;
        std::string id = "entry " + EntryId(static_cast<size_t>(k));
        if (seen[static_cast<size_t>(k)]) {
            fault(id + ": a second message for the same entry");
            continue;
        }
        seen[static_cast<size_t>(k)] = true;
        if (po_message_msgid_plural(m) != nullptr) {
            fault(id + ": plural forms have no place in an ENG file");
            continue;
        }
        const char *msgstr = po_message_msgstr(m);
        if (po_message_is_fuzzy(m)) {
            ++tally->fuzzy;
            continue;
        }
        if (*msgstr == '\0') {
            ++tally->untranslated;
            continue;
        }
        // A translation of some other text is refused; one that is already
        // in place (a second import) changes nothing.
        std::string current = PoText(EntryTable::At(static_cast<size_t>(k)));
        if (current != msgid && current != msgstr) {
            std::string what = id + ": the msgid " + Quoted(msgid) + " no longer matches the entry's text in " +
                               run.engArg + ", now " + Quoted(current);
            if (run.skipStale) {
                Report(run.shown, what + "; skipped, the entry keeps its text");
                ++tally->stale;
            } else {
                fault(what + "; update the PO file from a fresh po-export with msgmerge, or import with --skip-stale");
            }
            continue;
        }
        Change change{static_cast<size_t>(k), {}};
        if (!TranslationBytes(msgstr, id, &change.bytes, fault))
            continue;
        ++tally->translated;
        changes->push_back(std::move(change));
    }
    po_message_iterator_free(it);
    return ok;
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

bool ImportPoText(const std::string &poText, const char *poArg, const char *engArg, bool skipStale, Tally *tally)
{
    const std::string shown = InputName(poArg);
    if (!CheckZeroEscapes(poText, shown))
        return false;
    po_file_t file = ReadPoFile(poArg, poText);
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
        ok = CollectChanges(file, {shown, engArg, skipStale}, &changes, tally) && domains;
    }
    po_file_free(file);
    for (size_t c = 0; ok && c < changes.size(); ++c) {
        char *text = EntryTable::CopyText(changes[c].bytes.data(), changes[c].bytes.size());
        if (text == nullptr) {
            Report(engArg, "not enough memory for the translations");
            return false;
        }
        EntryTable::Replace(changes[c].k, text);
    }
    return ok;
}

int RunPoImport(const char *engArg, const char *poArg, const char *outArg, bool skipStale)
{
    if (strcmp(engArg, "-") == 0 && strcmp(poArg, "-") == 0) {
        Report("", "FILE.eng and IN.po cannot both be stdin (-)");
        return kExitFailed;
    }
    if (!LoadForCommand(engArg))
        return kExitFailed;
    std::string poText;
    Tally tally;
    bool ok = ReadTextForCommand(poArg, &poText) && ImportPoText(poText, poArg, engArg, skipStale, &tally) &&
              SaveForCommand(outArg);
    size_t n = EntryTable::Count();
    EntryTable::Clear();
    if (!ok)
        return kExitFailed;
    // With the file on stdout, the count goes to stderr.
    bool toStdout = IsStdout(outArg);
    std::string stale = tally.stale > 0 ? "; " + std::to_string(tally.stale) + " stale skipped" : "";
    fprintf(toStdout ? stderr : stdout,
            "%s: %zu of %zu entries translated (%zu fuzzy and %zu untranslated messages left out%s)\n",
            toStdout ? "<stdout>" : outArg, tally.translated, n, tally.fuzzy, tally.untranslated, stale.c_str());
    return kExitOk;
}
