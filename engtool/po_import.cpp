// po-import: the translations of a PO file, read by gettext's own library,
// put into an ENG file. Each message's msgctxt names its entry; a msgid that
// no longer matches the entry's text is stale.
#include "po_import.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codepage.h"
#include "codepage_1252.h"
#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "entry_id.h"
#include "report.h"
#include "entry_table.h"
#include "po_entry_text.h"
#include "po_file.h"
#include "po_zero_escapes.h"

namespace {

// "1 entry", "3 entries".
std::string Entries(size_t n)
{
    return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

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

// A text in a message, quoted and cut short where it is long.
std::string Quoted(const std::string &utf8)
{
    return "\"" + Excerpt(utf8.c_str()) + "\"";
}

// What a message is checked with: where it is and what the run allows.
struct ImportRun {
    const std::string &shown; // the PO file, as messages name it
    const char *engArg;
    const std::string &table; // the table's name in references
    const PoImportOptions &options;
};

using Fault = std::function<void(const std::string &, const std::string &)>;

// The entry named by "TABLE:N", translate-toolkit's msgctxt for messages with
// the same msgid; -1 when text is not of that form.
long EntryOfLocation(const char *text, const std::string &table)
{
    size_t length = strlen(text);
    if (length <= table.size() + 1 || strncmp(text, table.c_str(), table.size()) != 0 || text[table.size()] != ':')
        return -1;
    return EntryOfContext(text + table.size() + 1);
}

// The entry that a message without msgctxt names by its references, or -1
// after reporting why none.
long EntryOfReferences(po_message_t m, const char *msgid, size_t n, const ImportRun &run, const std::string &place,
                       const Fault &fault)
{
    std::vector<size_t> named;
    std::string others;
    for (int i = 0;; ++i) {
        po_filepos_t pos = po_message_filepos(m, i);
        if (pos == nullptr)
            break;
        const char *file = po_filepos_file(pos);
        const char *base = strrchr(file, '/');
        size_t line = po_filepos_start_line(pos);
        if ((base != nullptr ? base + 1 : file) != run.table || line == static_cast<size_t>(-1)) {
            others += (others.empty() ? "" : ", ") + std::string(file);
            continue;
        }
        if (std::find(named.begin(), named.end(), line) == named.end())
            named.push_back(line);
    }
    std::string message = "the message " + Quoted(msgid) + " has no msgctxt naming its entry";
    if (named.size() == 1 && named[0] < n)
        return static_cast<long>(named[0]);
    if (named.size() == 1)
        fault(place, message + ", and its reference " + run.table + ":" + std::to_string(named[0]) +
                         " names no entry of " + run.engArg + " (" + Entries(n) + ")");
    else if (named.size() > 1)
        fault(place, message + ", and its references name " + std::to_string(named.size()) + " entries of " +
                         run.table + "; which one it is for is not known");
    else if (!others.empty())
        fault(place, message + ", and no reference names " + run.table + " (it has " + others +
                         "); --name gives the name the references use");
    else
        fault(place, message + " or a reference " + run.table + ":ID");
    return -1;
}

// The entry a message names: its msgctxt, or, without one, its reference; -1
// after reporting why there is none.
long EntryOfMessage(po_message_t m, const char *context, const char *msgid, size_t n, const ImportRun &run,
                    const std::string &place, const Fault &fault)
{
    if (context == nullptr || *context == '\0')
        return EntryOfReferences(m, msgid, n, run, place, fault);
    long k = EntryOfContext(context);
    if (k < 0)
        k = EntryOfLocation(context, run.table);
    if (k < 0 || static_cast<size_t>(k) >= n) {
        fault(place, "entry " + OneLine(context) + ": no such entry in " + run.engArg + " (" + Entries(n) + ")");
        return -1;
    }
    return k;
}

// The entry's bytes for a translation, or false after reporting every
// character that Windows-1252 cannot hold. With fold, look-alikes are
// replaced first and listed.
bool TranslationBytes(const char *msgstr, const std::string &id, const ImportRun &run, const std::string &place,
                      std::string *bytes, const Fault &fault)
{
    std::string utf8 = EntryUtf8(msgstr);
    if (run.options.fold) {
        std::vector<cp1252::Folded> folded;
        utf8 = cp1252::Fold(utf8, &folded);
        if (!folded.empty())
            Warn(place, id + ": folded " + cp1252::FoldedList(folded));
    }
    if (cp1252::FromUtf8(utf8, bytes))
        return true;
    std::string list;
    bool foldable = false;
    for (const cp1252::Missing &missing : cp1252::MissingChars(utf8)) {
        for (const cp1252::LookAlike &lookAlike : cp1252::LookAlikes())
            foldable = foldable || static_cast<long>(lookAlike.from) == missing.cp;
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
    fault(place, id + ": the msgstr holds what Windows-1252 cannot: " + list +
                     (foldable ? " (--fold takes look-alikes as their nearest character)" : ""));
    return false;
}

// The escapes spelt out in a text: a backslash and a character that makes it
// an escape in C and PO strings (\\, \a, \n, \x, \0, ...). A backslash before
// anything else (a path's C:\dir) is no escape and not counted.
std::vector<std::string> BackslashSequences(const std::string &text)
{
    std::vector<std::string> sequences;
    size_t at = text.find('\\');
    while (at != std::string::npos && at + 1 < text.size()) {
        if (text[at + 1] == '\0' || strchr("\\abfvntr\"'?x01234567", text[at + 1]) == nullptr) {
            at = text.find('\\', at + 1);
            continue;
        }
        std::string sequence = text.substr(at, 2);
        if (std::find(sequences.begin(), sequences.end(), sequence) == sequences.end())
            sequences.push_back(sequence);
        at = text.find('\\', at + 2);
    }
    return sequences;
}

// The backslash sequences of msgstr that msgid lacks, as a list; "" when none.
std::string SequencesMsgidLacks(const std::string &msgid, const std::string &msgstr)
{
    std::vector<std::string> had = BackslashSequences(msgid);
    std::string list;
    for (const std::string &sequence : BackslashSequences(msgstr))
        if (std::find(had.begin(), had.end(), sequence) == had.end())
            list += (list.empty() ? "" : ", ") + sequence;
    return list;
}

// A text with its bell, backspace, form feed and vertical tab spelt out as
// gettext's escapes, as tools that write those escapes back as text leave it.
std::string SpeltOut(const std::string &text)
{
    std::string out;
    for (char c : text) {
        const char *escape = c == '\a' ? "\\a" : c == '\b' ? "\\b" : c == '\f' ? "\\f" : c == '\v' ? "\\v" : nullptr;
        if (escape != nullptr)
            out += escape;
        else
            out += c;
    }
    return out;
}

// Checks every message against the loaded table and collects the
// translations; false when anything was reported.
bool CollectChanges(po_file_t file, const std::vector<size_t> &lines, const ImportRun &run,
                    std::vector<Change> *changes, Tally *tally)
{
    size_t n = EntryTable::Count();
    std::vector<bool> seen(n, false);
    bool ok = true;
    Fault fault = [&](const std::string &where, const std::string &what) {
        Report(where, what);
        ok = false;
    };
    const bool listing = run.options.list;
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    size_t index = 0;
    for (po_message_t m = po_next_message(it); m != nullptr; m = po_next_message(it), ++index) {
        std::string place = index < lines.size() ? run.shown + ":" + std::to_string(lines[index]) : run.shown;
        if (po_message_is_obsolete(m))
            continue;
        const char *context = po_message_msgctxt(m);
        const char *msgid = po_message_msgid(m);
        if (context == nullptr && *msgid == '\0')
            continue; // the header
        long k = EntryOfMessage(m, context, msgid, n, run, place, fault);
        if (k < 0)
            continue;
        std::string id = EntryName(static_cast<size_t>(k));
        if (seen[static_cast<size_t>(k)]) {
            fault(place, id + ": a second message for the same entry");
            continue;
        }
        seen[static_cast<size_t>(k)] = true;
        if (po_message_msgid_plural(m) != nullptr) {
            fault(place, id + ": plural forms have no place in an ENG file");
            continue;
        }
        const char *msgstr = po_message_msgstr(m);
        if (po_message_is_fuzzy(m)) {
            ++tally->fuzzy;
            if (listing)
                tally->listed.push_back(place + ": " + id + ": fuzzy, left out");
            continue;
        }
        if (*msgstr == '\0') {
            ++tally->untranslated;
            if (listing)
                tally->listed.push_back(place + ": " + id + ": untranslated, left out");
            continue;
        }
        // A translation of some other text is refused; one that is already
        // in place (a second import) changes nothing.
        std::string current = PoText(EntryTable::At(static_cast<size_t>(k)));
        if (current != msgid && current != msgstr) {
            std::string what = id + ": the msgid " + Quoted(msgid) + " no longer matches the entry's text in " +
                               run.engArg + ", now " + Quoted(current);
            if (SpeltOut(current) == msgid)
                what = id + ": the msgid " + Quoted(msgid) +
                       " spells the entry's control bytes as escapes (\\a, \\b, \\f or \\v written out), as a tool "
                       "that writes gettext's escapes back as text leaves it, so it no longer matches the entry's "
                       "text in " +
                       run.engArg;
            if (run.options.skipStale) {
                Warn(place, what + "; skipped, the entry keeps its text");
                ++tally->stale;
                if (listing)
                    tally->listed.push_back(place + ": " + id + ": stale, left out");
            } else {
                fault(place, what + "; update the PO file from a fresh po-export with msgmerge, or import with "
                                    "--skip-stale");
            }
            continue;
        }
        // A translation whose backslashes are not its msgid's: most often
        // escapes a tool wrote back as text (\\ for \, \a for the bell).
        std::string lacked = current == msgstr || run.options.escapesAsIs ? "" : SequencesMsgidLacks(msgid, msgstr);
        if (!lacked.empty()) {
            fault(place, id + ": the msgstr holds " + lacked +
                             ", which its msgid does not: a tool may have written escapes back as text (pofilter -t "
                             "escapes lists such messages); mend the msgstr, or import it as it is with "
                             "--escapes-as-is");
            continue;
        }
        Change change{static_cast<size_t>(k), {}};
        if (!TranslationBytes(msgstr, id, run, place, &change.bytes, fault))
            continue;
        ++tally->translated;
        changes->push_back(std::move(change));
    }
    po_message_iterator_free(it);
    for (size_t k = 0; k < n; ++k) {
        if (seen[k])
            continue;
        ++tally->noMessage;
        if (listing)
            tally->listed.push_back(std::string(run.engArg) + ": " + EntryName(k) + ": no message in " + run.shown);
    }
    return ok;
}

// The number of messages in the default domain, as the library lists them.
size_t MessageCount(po_file_t file)
{
    size_t count = 0;
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    while (po_next_message(it) != nullptr)
        ++count;
    po_message_iterator_free(it);
    return count;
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
        ok = CollectChanges(file, lines, {shown, engArg, table, options}, &changes, tally) && domains;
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

int RunPoImport(const char *engArg, const char *poArg, const char *outArg, const PoImportOptions &options)
{
    if (strcmp(engArg, "-") == 0 && strcmp(poArg, "-") == 0) {
        Report("", "FILE.eng and IN.po cannot both be stdin (-)");
        return kExitFailed;
    }
    if (options.list)
        ReportEveryError();
    if (!LoadForCommand(engArg))
        return kExitFailed;
    std::string poText;
    Tally tally;
    bool ok = ReadTextForCommand(poArg, &poText) && ImportPoText(poText, poArg, engArg, options, &tally) &&
              SaveForCommand(outArg);
    size_t n = EntryTable::Count();
    EntryTable::Clear();
    if (!ok)
        return kExitFailed;
    // With the file on stdout, the list and the count go to stderr.
    bool toStdout = IsStdout(outArg);
    FILE *out = toStdout ? stderr : stdout;
    for (const std::string &line : tally.listed)
        fprintf(out, "%s\n", line.c_str());
    fprintf(out,
            "%s: %zu of %zu entries translated (%zu fuzzy, %zu untranslated and %zu stale messages left out; %zu "
            "entries with no message)\n",
            toStdout ? "<stdout>" : outArg, tally.translated, n, tally.fuzzy, tally.untranslated, tally.stale,
            tally.noMessage);
    return kExitOk;
}
