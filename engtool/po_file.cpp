// PO files through gettext's library: reading a PO text, writing one, and
// turning the library's errors into engtool's report lines.
#include "po_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "command_input.h"
#include "commands.h"
#include "po_line_walk.h"
#include "report.h"

namespace {

// The escape gettext writes a byte of a string as, or null.
const char *PoEscape(unsigned char c)
{
    switch (c) {
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\v':
        return "\\v";
    case '\\':
        return "\\\\";
    case '"':
        return "\\\"";
    default:
        return nullptr;
    }
}

// The bytes of the UTF-8 character that begins with this byte.
size_t Utf8Length(unsigned char lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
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

} // namespace

void (*gOnFatalPoError)() = EndOnFatalError;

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

std::vector<size_t> MessageLines(const std::string &text)
{
    std::vector<size_t> lines;
    std::string domain = "messages";
    std::string_view keyword;
    // An obsolete message's keywords count as a message's start too.
    WalkPoLines(text, [&](const PoLine &line) {
        if (line.kind != PoLineKind::Keyword)
            return;
        std::string_view name;
        if (line.keyword == "domain") {
            if (FirstQuoted(line.text, &name))
                domain = std::string(name);
        } else if ((line.keyword == "msgctxt" || (line.keyword == "msgid" && keyword != "msgctxt")) &&
                   domain == "messages") {
            lines.push_back(line.number);
        }
        keyword = line.keyword;
    });
    return lines;
}

size_t MessageCount(po_file_t file)
{
    size_t count = 0;
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    while (po_next_message(it) != nullptr)
        ++count;
    po_message_iterator_free(it);
    return count;
}

std::string ReferenceName(const char *engArg, const char *given)
{
    if (given != nullptr)
        return given;
    if (strcmp(engArg, "-") == 0)
        return "stdin";
    const char *base = strrchr(engArg, '/');
    return base != nullptr ? base + 1 : engArg;
}

std::string Quoted(const std::string &utf8)
{
    // Characters shown before the cut.
    const size_t kMost = 40;
    std::string out = "\"";
    size_t at = 0;
    for (size_t shown = 0; at < utf8.size() && shown < kMost; ++shown) {
        unsigned char c = static_cast<unsigned char>(utf8[at]);
        if (const char *escape = PoEscape(c)) {
            out += escape;
            ++at;
        } else if (c < 0x20 || c == 0x7F) {
            const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                                  static_cast<char>('0' + (c & 7)), '\0'};
            out += octal;
            ++at;
        } else {
            size_t length = std::min(Utf8Length(c), utf8.size() - at);
            out.append(utf8, at, length);
            at += length;
        }
    }
    // The cut is marked outside the quotes, where no text can put it.
    return out + (at < utf8.size() ? "\"\xE2\x80\xA6" : "\"");
}
