// PO templates and translations, read and written by gettext's own library.
// Message contexts are entry IDs; msgids are the entries' texts in UTF-8.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <gettext-po.h>
#include <sys/mman.h>
#include <unistd.h>

#include "codepage.h"
#include "codepage_1252.h"
#include "commands.h"
#include "dump_text.h"
#include "eng_input.h"
#include "entry_table.h"
#include "po_import.h"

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

// gettext keeps the byte 04 (EOT) for itself, as the separator of msgctxt
// and msgid, so in PO texts that byte is its control picture, U+2404, a
// character no entry can otherwise hold.
const char kEot[] = "\x04";
const char kEotPicture[] = "\xE2\x90\x84";

std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// An entry's text as a PO string's contents, and back.
std::string PoText(const char *entry)
{
    std::string utf8 = layer::AnsiToUtf8(entry);
    return utf8.find(kEot) == std::string::npos ? utf8 : Replaced(utf8, kEot, kEotPicture);
}

bool EntryText(const char *po, std::string *bytes, size_t *badChar, long *badCp)
{
    return cp1252::FromUtf8(Replaced(po, kEotPicture, kEot), bytes, badChar, badCp);
}

void EndOnFatalError()
{
    exit(kExitFailed);
}

// Errors the library reported since the count was last reset.
int libraryErrors = 0;

// The library reads the PO text from a file in memory; its messages name
// the file the text came from instead.
std::string memoryName, shownName;

std::string OneLine(const char *text)
{
    std::string line = text != nullptr ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    for (char &c : line)
        if (c == '\n')
            c = ' ';
    // The library joins the two halves of a pair with "...".
    while (line.size() >= 3 && line.compare(line.size() - 3, 3, "...") == 0)
        line.erase(line.size() - 3);
    while (line.compare(0, 3, "...") == 0)
        line.erase(0, 3);
    return line;
}

void OnProblem(int severity, po_message_t, const char *filename, size_t lineno, size_t column, int, const char *text)
{
    if (severity == PO_SEVERITY_WARNING)
        return;
    std::string where = filename == nullptr ? "" : filename == memoryName ? shownName : filename;
    if (filename != nullptr && lineno != static_cast<size_t>(-1)) {
        where += ":" + std::to_string(lineno);
        if (column != static_cast<size_t>(-1))
            where += ":" + std::to_string(column);
    }
    Report(where, OneLine(text));
    ++libraryErrors;
    // The library must not get control back after a fatal error.
    if (severity == PO_SEVERITY_FATAL_ERROR)
        gOnFatalPoError();
}

// A problem at two places, as a duplicate message and its first definition:
// reported at the first place, naming the second when the library gives it.
void OnProblemPair(int severity, po_message_t message1, const char *filename1, size_t lineno1, size_t column1,
                   int multiline1, const char *text1, po_message_t, const char *filename2, size_t lineno2, size_t, int,
                   const char *text2)
{
    std::string both = OneLine(text1);
    if (filename2 != nullptr) {
        both += "; ";
        both += filename2 == memoryName ? shownName : filename2;
        if (lineno2 != static_cast<size_t>(-1))
            both += ":" + std::to_string(lineno2);
        both += ": " + OneLine(text2);
    }
    OnProblem(severity, message1, filename1, lineno1, column1, multiline1, both.c_str());
}

const struct po_xerror_handler kHandler = {OnProblem, OnProblemPair};

// A file in memory that the library can open by name (/dev/fd/N): it reads
// and writes only files it opens itself. -1 after a report.
int MemoryFile(std::string *name)
{
    int fd = memfd_create("engtool-po", MFD_CLOEXEC);
    if (fd < 0) {
        Report("", std::string("no file in memory for the PO text: ") + strerror(errno));
        return -1;
    }
    *name = "/dev/fd/" + std::to_string(fd);
    // Tried first, so that a system without /dev/fd gets this line rather than
    // the library's fatal error about a name it never saw.
    int probe = open(name->c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        Report("", "the file in memory for the PO text cannot be opened as " + *name + ": " + strerror(errno));
        close(fd);
        return -1;
    }
    close(probe);
    return fd;
}

// The file's PO text: the library writes it into a file in memory, and it
// is read back from there; the safe save or stdout then takes it.
bool PoFileText(po_file_t file, std::string *text)
{
    std::string name;
    int fd = MemoryFile(&name);
    if (fd < 0)
        return false;
    libraryErrors = 0;
    bool ok = po_file_write(file, name.c_str(), &kHandler) != nullptr && libraryErrors == 0;
    // The library has reported its own errors; a silent failure gets a line.
    if (!ok && libraryErrors == 0)
        Report("", "the PO text cannot be made");
    char chunk[65536];
    ssize_t got = 0;
    while (ok && (got = read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        ok = got > 0;
        if (ok)
            text->append(chunk, static_cast<size_t>(got));
        else
            Report("", std::string("the PO text cannot be read back from memory: ") + strerror(errno));
    }
    close(fd);
    return ok;
}

// The PO file named on the command line ("-": stdin), read whole within the
// input limit and parsed by the library; null after a report.
po_file_t ReadPoFile(const char *poArg, const std::string &text)
{
    int fd = MemoryFile(&memoryName);
    if (fd < 0)
        return nullptr;
    shownName = InputName(poArg);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            Report("", std::string("the PO text cannot be put in memory: ") + strerror(errno));
            close(fd);
            return nullptr;
        }
        done += static_cast<size_t>(put);
    }
    libraryErrors = 0;
    po_file_t file = po_file_read(memoryName.c_str(), &kHandler);
    close(fd);
    if (file == nullptr && libraryErrors == 0)
        Report(shownName, "cannot be read as a PO file");
    if (file != nullptr && libraryErrors > 0) {
        po_file_free(file);
        return nullptr;
    }
    return file;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Whether a line of a PO file holds an escape that stands for a zero byte
// (\0, \000, \x0, \x00, ...), which the library reads as the string's end:
// the rest would be lost. Octal escapes take up to three digits, hex escapes
// every hex digit that follows, as in C.
bool HasZeroEscape(std::string_view line)
{
    size_t at = 0;
    while ((at = line.find('\\', at)) != std::string_view::npos && at + 1 < line.size()) {
        size_t end = at + 1;
        unsigned value = 1;
        if (line[end] >= '0' && line[end] <= '7') {
            value = 0;
            for (size_t digits = 0; digits < 3 && end < line.size() && line[end] >= '0' && line[end] <= '7'; ++digits)
                value = value * 8 + static_cast<unsigned>(line[end++] - '0');
        } else if (line[end] == 'x' && end + 1 < line.size() && HexDigit(line[end + 1]) >= 0) {
            value = 0;
            for (++end; end < line.size() && HexDigit(line[end]) >= 0; ++end)
                value = (value * 16 + static_cast<unsigned>(HexDigit(line[end]))) & 0xFF;
        } else {
            ++end; // any other escape: the backslash and its letter
        }
        if (value == 0)
            return true;
        at = end;
    }
    return false;
}

// The first quoted string's contents on a line, escapes left as they are.
std::string QuotedOn(std::string_view line)
{
    size_t open = line.find('"');
    size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    return close == std::string_view::npos ? "" : std::string(line.substr(open + 1, close - open - 1));
}

// Reports each message whose strings hold an escaped zero byte, naming its
// entry (its msgctxt) and line; false when there was one.
bool CheckZeroEscapes(const std::string &text, const std::string &shown)
{
    bool ok = true;
    std::string context, keyword;
    size_t lineNumber = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        line.remove_prefix(first);
        if (line[0] != '"') {
            std::string word(line.substr(0, line.find_first_of(" \t\"")));
            if (word == "msgctxt")
                context = QuotedOn(line);
            else if (word == "msgid" && keyword != "msgctxt")
                context.clear();
            keyword = word;
        }
        if (keyword != "domain" && HasZeroEscape(line)) {
            std::string place = shown + ":" + std::to_string(lineNumber);
            std::string entry = context.empty() ? "a message without msgctxt" : "entry " + context;
            Report(place, entry + ": the " + keyword.substr(0, keyword.find('[')) +
                              " holds a zero byte (\\0), which ends an entry's text; what follows it would be lost");
            ok = false;
        }
    }
    return ok;
}

bool IsUtf8Name(std::string charset)
{
    for (char &c : charset)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return charset == "UTF-8" || charset == "UTF8";
}

// The charset named in the header's Content-Type, or "" when none is named.
std::string HeaderCharset(po_file_t file)
{
    // The library hands out a copy of the header, for the caller to free.
    char *header = const_cast<char *>(po_file_domain_header(file, nullptr));
    if (header == nullptr)
        return "";
    char *contentType = po_header_field(header, "Content-Type");
    free(header);
    if (contentType == nullptr)
        return "";
    std::string field = contentType;
    free(contentType);
    size_t at = field.find("charset=");
    if (at == std::string::npos)
        return "";
    size_t end = field.find_first_of("; \t", at + 8);
    return field.substr(at + 8, end == std::string::npos ? std::string::npos : end - (at + 8));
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
    size_t badChar = 0;
    long badCp = 0;
    if (EntryText(msgstr, bytes, &badChar, &badCp))
        return true;
    std::string list;
    std::string text = Replaced(msgstr, kEotPicture, kEot);
    for (const cp1252::Missing &missing : cp1252::MissingChars(text)) {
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

// The file the template's references name: FILE.eng without its folders.
std::string ReferenceFile(const char *engArg)
{
    const char *base = strrchr(engArg, '/');
    return strcmp(engArg, "-") == 0 ? "stdin" : base != nullptr ? base + 1 : engArg;
}

} // namespace

int RunPoExport(const char *engArg, const char *poArg)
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
    // An empty text is a message like any other: with its msgctxt it is not
    // the header, which is the one message with an empty msgid and no msgctxt.
    for (size_t k = 0; k < n; ++k) {
        po_message_t m = po_message_create();
        po_message_set_msgctxt(m, EntryId(k).c_str());
        po_message_set_msgid(m, PoText(EntryTable::At(k)).c_str());
        po_message_set_msgstr(m, "");
        // The ID as the reference's line number, written as gettext's tools
        // write it back, so that the references of a template and of a
        // translation merged with it are the same.
        po_message_add_filepos(m, ReferenceFile(engArg).c_str(), k);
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

void (*gOnFatalPoError)() = EndOnFatalError;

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
