/*
 * Shared command plumbing and the dump, build and check commands, all working over the editor's
 * single global EntryTable. Each input argument goes through FindEngInput, which gives either a
 * path for the file loaders to read directly or, for a stream, the bytes read whole.
 * LoadForCommand, RunDump and RunCheck then load from whichever of the two they got. When the
 * loader refuses a table, WhyRefused or WhyRefusedBytes asks CheckImage for a reason. Each load is
 * followed by EntryTable::Clear, so the next load starts empty. Report writes failure lines and
 * counts them in gReports, and ReportLeftOut later says how many were held back.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "dump_text.h"
#include "eng_check.h"
#include "eng_file.h"
#include "eng_input.h"
#include "entry_table.h"
#include "file_image.h"
#include "host.h"

namespace {

// Used when CheckImage finds the bytes readable yet the loader still refused them, so the cause
// lies in the loader's own limits and not in the format.
const char kReaderLimit[] = "the reader refuses it (its entries would take more memory than it allows, or "
                            "memory ran out)";
const char kNotRegular[] = "not a regular file, a pipe or a device";

// Counts every Report call, including those past kMostReports that are not printed, so
// ReportLeftOut can tell how many were dropped.
int gReports = 0;

// The most bytes dump --textconv lists of a file the reader refuses: every
// byte an ENG file's offsets can reach, and far more.
const size_t kMostListed = 1024 * 1024;

// What went wrong with a read, in a few words.
const char *ImageReadProblem(ImageRead result)
{
    switch (result) {
    case ImageRead::Missing:
        return "no such file";
    case ImageRead::NotRegular:
        return kNotRegular;
    default:
        return "cannot be read";
    }
}

// Why the reader refuses these bytes, as check tells it.
std::string WhyRefusedBytes(const std::string &bytes)
{
    CheckReport report = CheckImage(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    // A readable report means the format is fine, so the refusal came from the loader. Otherwise
    // the first finding is the reason, which relies on an unreadable report holding at least one
    // finding.
    return report.readable ? kReaderLimit : report.findings.front();
}

// Why the reader refused the file at path, as well as its bytes tell.
std::string WhyRefused(const char *path)
{
    unsigned char *image = nullptr;
    size_t size = 0;
    // The loader's refusal carries no reason, so the file is read again here; a file that can no
    // longer be read gives its read problem instead of a format reason.
    ImageRead read = ReadFileImage(path, &image, &size);
    std::string why = read != ImageRead::Read
                          ? ImageReadProblem(read)
                          : WhyRefusedBytes(std::string(reinterpret_cast<const char *>(image), size));
    free(image);
    return why;
}

// Reads a stream whole, or reports why not.
bool ReadStreamForCommand(FILE *in, const std::string &name, std::string *bytes)
{
    // kInputLimit bounds what is held in memory: a longer stream is refused outright, not cut
    // short.
    switch (ReadStream(in, kInputLimit, bytes)) {
    case StreamRead::Read:
        return true;
    case StreamRead::Failed:
        Report(name, "cannot be read");
        return false;
    case StreamRead::TooLarge:
        Report(name, LimitText(kInputLimit) + ", far more than any ENG file's text; refused");
        return false;
    }
    return false;
}

// An ENG input: at *path for the file functions, or its bytes in *bytes.
enum class EngAt { Path, Bytes, Failed };

// Files that can be opened by path are left to the loaders. Only streams are read here, so each
// caller gets either *path or *bytes filled, never both.
EngAt FindEngInput(const char *arg, std::string *path, std::string *bytes)
{
    FILE *stream = nullptr;
    switch (LocateInput(arg, path, &stream)) {
    case InputAt::Path:
        return EngAt::Path;
    case InputAt::Missing:
        Report(arg, "no such file");
        return EngAt::Failed;
    case InputAt::NotRegular:
        Report(arg, kNotRegular);
        return EngAt::Failed;
    case InputAt::NoAnsiName:
        Report(arg, "the name is not in the ANSI code page and the volume gives the file no short name that is");
        return EngAt::Failed;
    case InputAt::Stream:
        break;
    }
    bool read = ReadStreamForCommand(stream, InputName(arg), bytes);
    // stdin stays open; any other stream LocateInput handed back is closed here, whether or not
    // the read succeeded.
    if (stream != stdin)
        fclose(stream);
    return read ? EngAt::Bytes : EngAt::Failed;
}

// The lines dump --textconv shows for bytes the reader refuses.
std::string RefusedListing(const std::string &name, const std::string &why, const std::string &bytes, bool whole)
{
    std::string out = "# engtool: " + name + ": " + why + "; " + (whole ? "its " : "its first ") +
                      std::to_string(bytes.size()) +
                      " bytes follow, escaped as in a dump, a line after each zero byte (\\x00)\n";
    DumpBytes(bytes, out);
    return out;
}

// dump --textconv of a file the reader refused: its bytes, never a failure
// once they can be read.
int DumpRefused(const char *arg, const std::string &why)
{
    FILE *in = OpenText(arg);
    if (in == nullptr) {
        Report(arg, why);
        return kExitFailed;
    }
    std::string bytes;
    StreamRead read = ReadStream(in, kMostListed, &bytes);
    fclose(in);
    if (read == StreamRead::Failed) {
        Report(arg, why);
        return kExitFailed;
    }
    // Exits 0 once the bytes are listed, even though the file was refused, because the listing
    // itself is what git shows.
    return WriteStdout(RefusedListing(arg, why, bytes, read == StreamRead::Read)) ? kExitOk : kExitFailed;
}

} // namespace

void Report(const std::string &where, const std::string &what)
{
    // Counted before the check, so the first kMostReports calls print and later ones only raise
    // the count.
    if (++gReports > kMostReports)
        return;
    std::string line = "engtool: " + where + ": " + what + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

void ReportLeftOut()
{
    if (gReports > kMostReports) {
        int more = gReports - kMostReports;
        // If kMostReports were 20 and Report ran 23 times, this prints "and 3 more errors"; after
        // 21 calls it prints "and 1 more error".
        fprintf(stderr, "engtool: and %d more error%s\n", more, more == 1 ? "" : "s");
        fflush(stderr);
    }
}

std::string InputName(const char *arg)
{
    // "-" is shown as <stdin> in messages; any other argument is shown as given.
    return strcmp(arg, "-") == 0 ? "<stdin>" : arg;
}

bool LoadForCommand(const char *arg)
{
    std::string path, bytes;
    switch (FindEngInput(arg, &path, &bytes)) {
    case EngAt::Failed:
        return false;
    case EngAt::Path:
        // On failure the file is read a second time so that CheckImage can name a reason.
        if (LoadEngFile(path.c_str()))
            return true;
        Report(arg, WhyRefused(path.c_str()));
        return false;
    case EngAt::Bytes:
        break;
    }
    if (LoadEngBytes(bytes))
        return true;
    Report(InputName(arg), WhyRefusedBytes(bytes));
    return false;
}

bool ReadTextForCommand(const char *arg, std::string *text)
{
    bool fromStdin = strcmp(arg, "-") == 0;
    FILE *in = fromStdin ? stdin : OpenText(arg);
    if (in == nullptr) {
        Report(arg, "cannot be opened");
        return false;
    }
    bool read = ReadStreamForCommand(in, InputName(arg), text);
    if (!fromStdin)
        fclose(in);
    return read;
}

int RunDump(const char *engArg, bool textconv)
{
    std::string path, bytes;
    EngAt at = FindEngInput(engArg, &path, &bytes);
    if (at == EngAt::Failed)
        return kExitFailed;
    bool loaded = at == EngAt::Path ? LoadEngFile(path.c_str()) : LoadEngBytes(bytes);
    if (!loaded) {
        std::string why = at == EngAt::Path ? WhyRefused(path.c_str()) : WhyRefusedBytes(bytes);
        if (!textconv) {
            Report(InputName(engArg), why);
            return kExitFailed;
        }
        if (at == EngAt::Path)
            return DumpRefused(engArg, why);
        // whole is taken before the cut, so a file longer than kMostListed is labelled with "its
        // first" and the kMostListed bytes that follow.
        bool whole = bytes.size() <= kMostListed;
        bytes.resize(std::min(bytes.size(), kMostListed));
        return WriteStdout(RefusedListing(InputName(engArg), why, bytes, whole)) ? kExitOk : kExitFailed;
    }
    std::string out;
    DumpTable(out);
    EntryTable::Clear();
    return WriteStdout(out) ? kExitOk : kExitFailed;
}

int RunBuild(const char *textArg, const char *engArg)
{
    std::string text;
    if (!ReadTextForCommand(textArg, &text))
        return kExitFailed;
    ParseError error;
    if (!ParseDump(text, &error)) {
        std::string where = InputName(textArg) + ":" + std::to_string(error.line);
        if (error.column > 0)
            where += ":" + std::to_string(error.column);
        Report(where, error.message);
        return kExitFailed;
    }
    bool saved = SaveForCommand(engArg);
    // Cleared whether or not the save succeeded.
    EntryTable::Clear();
    return saved ? kExitOk : kExitFailed;
}

int RunCheck(const char *engArg)
{
    std::string path, bytes;
    EngAt at = FindEngInput(engArg, &path, &bytes);
    if (at == EngAt::Failed)
        return kExitFailed;
    if (at == EngAt::Path) {
        unsigned char *image = nullptr;
        size_t size = 0;
        ImageRead read = ReadFileImage(path.c_str(), &image, &size);
        if (read == ImageRead::Read)
            bytes.assign(reinterpret_cast<const char *>(image), size);
        free(image);
        if (read != ImageRead::Read) {
            Report(engArg, ImageReadProblem(read));
            return kExitFailed;
        }
    }
    std::string name = InputName(engArg);
    CheckReport report = CheckImage(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    // The reader has the last word on what it takes.
    bool readable = report.readable && (at == EngAt::Path ? LoadEngFile(path.c_str()) : LoadEngBytes(bytes));
    // The load is tried only when CheckImage found the bytes readable. Either way the table is
    // cleared at once, since only the yes or no is needed.
    EntryTable::Clear();
    if (!readable) {
        Report(name, report.readable ? kReaderLimit : report.findings.front());
        return kExitFailed;
    }
    std::string out;
    // Only a packed file gets the summary line. A readable but unpacked file prints just its
    // findings and exits 1.
    if (report.packed)
        out = name + ": packed, " + std::to_string(report.entries) + " entries, " + std::to_string(bytes.size()) +
              " bytes\n";
    for (const std::string &finding : report.findings)
        out += name + ": " + finding + "\n";
    if (!WriteStdout(out))
        return kExitFailed;
    return report.packed ? kExitOk : kExitFound;
}
