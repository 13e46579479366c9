#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "text_form.h"
#include "layout_check.h"
#include "eng_file.h"
#include "stream_input.h"
#include "entry_table.h"
#include "file_image.h"
#include "host.h"

namespace {

const char kReaderLimit[] = "the reader refuses it (its entries would take more memory than it allows, or "
                            "memory ran out)";
const char kNotRegular[] = "not a regular file, a pipe or a device";

int gReports = 0;
int gMostReports = kMostReports;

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
    case ImageRead::InUse:
        return kInUse;
    default:
        return "cannot be read";
    }
}

// Why the reader refuses these bytes, as check tells it.
std::string WhyRefusedBytes(const std::string &bytes)
{
    CheckReport report = CheckImage(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    return report.readable ? kReaderLimit : report.findings.front();
}

// Why the reader refused the file at path, as well as its bytes tell.
std::string WhyRefused(const char *path)
{
    unsigned char *image = nullptr;
    size_t size = 0;
    ImageRead read = ReadFileImage(path, &image, &size);
    std::string why = read != ImageRead::Read
                          ? ImageReadProblem(read)
                          : WhyRefusedBytes(std::string(reinterpret_cast<const char *>(image), size));
    free(image);
    return why;
}

// The file at path held open for reading while engtool reads it by its path
// (the reader, the reason for a refusal, check's image of it): a file that
// another program holds is waited for once, here, rather than by each read,
// and no save can change it between them. Reads share it, so they open it at
// once.
class HeldForReading {
public:
    explicit HeldForReading(const char *path) : opened_(OpenForReading(path, &file_)) {}
    ~HeldForReading()
    {
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
    }
    HeldForReading(const HeldForReading &) = delete;
    HeldForReading &operator=(const HeldForReading &) = delete;

    ImageRead Opened() const { return opened_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    ImageRead opened_;
};

// Reads a stream whole, or reports why not.
bool ReadStreamForCommand(FILE *in, const std::string &name, std::string *bytes)
{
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
    if (stream != stdin)
        fclose(stream);
    return read ? EngAt::Bytes : EngAt::Failed;
}

// One warning for each recovery copy that cut-short saves left of the ENG
// file at path (none for a stream), as the rest of a line naming arg.
std::vector<std::string> RecoveryWarnings(EngAt at, const char *arg, const std::string &path)
{
    std::vector<std::string> warnings;
    if (at != EngAt::Path)
        return warnings;
    for (const std::string &copy : RecoveryCopiesOf(path.c_str()))
        warnings.push_back("recovery copy " + copy + " holds its bytes from before a save that was cut short; " + arg +
                           " may be incomplete: compare the two before saving it");
    return warnings;
}

void WarnAll(const char *arg, const std::vector<std::string> &warnings)
{
    for (const std::string &warning : warnings)
        Warn(arg, warning);
}

// Loads the input that FindEngInput found; on false, *why says why not.
bool LoadEngInput(EngAt at, const std::string &path, const std::string &bytes, std::string *why)
{
    if (at == EngAt::Bytes) {
        if (LoadEngBytes(bytes))
            return true;
        *why = WhyRefusedBytes(bytes);
        return false;
    }
    HeldForReading held(path.c_str());
    if (held.Opened() != ImageRead::Read) {
        *why = ImageReadProblem(held.Opened());
        return false;
    }
    if (LoadEngFile(path.c_str()))
        return true;
    *why = WhyRefused(path.c_str());
    return false;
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

// The name dump --textconv gives a file in its lines. git hands a textconv
// a blob of history as a temporary file, TMPDIR/XXXXXX_NAME (six letters or
// digits and an underscore before the file's own name): that is shown as
// NAME. Any other name is shown as given.
std::string TextconvName(const char *arg)
{
    std::string name = arg;
    size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return name;
    std::string folder = name.substr(0, slash), base = name.substr(slash + 1);
    const char *tmpdir = getenv("TMPDIR");
    std::string temporary = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    while (temporary.size() > 1 && temporary.back() == '/')
        temporary.pop_back();
    if (folder != temporary && folder != "/tmp")
        return name;
    if (base.size() < 8 || base[6] != '_')
        return name;
    for (size_t k = 0; k < 6; ++k)
        if (!isalnum(static_cast<unsigned char>(base[k])))
            return name;
    return base.substr(7);
}

// dump --textconv of a file the reader refused: its bytes after the notes,
// never a failure once they can be read.
int DumpRefused(const char *arg, const std::string &why, const std::string &notes)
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
    return WriteStdout(notes + RefusedListing(TextconvName(arg), why, bytes, read == StreamRead::Read)) ? kExitOk
                                                                                                        : kExitFailed;
}

} // namespace

void Report(const std::string &where, const std::string &what)
{
    if (++gReports > gMostReports)
        return;
    // A line about no one place has none.
    std::string line = "engtool: " + (where.empty() ? "" : where + ": ") + what + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

void Warn(const std::string &where, const std::string &what)
{
    std::string line = "engtool: " + where + ": warning: " + what + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

const char kInUse[] = "in use by another program (engtool waited about 5 seconds for it)";

void ReportEveryError()
{
    gMostReports = INT_MAX;
}

void ReportLeftOut()
{
    if (gReports > gMostReports) {
        int more = gReports - gMostReports;
        fprintf(stderr, "engtool: and %d more error%s\n", more, more == 1 ? "" : "s");
        fflush(stderr);
    }
}

std::string InputName(const char *arg)
{
    return strcmp(arg, "-") == 0 ? "<stdin>" : arg;
}

bool LoadForCommand(const char *arg)
{
    std::string path, bytes, why;
    EngAt at = FindEngInput(arg, &path, &bytes);
    if (at == EngAt::Failed)
        return false;
    WarnAll(arg, RecoveryWarnings(at, arg, path));
    if (LoadEngInput(at, path, bytes, &why))
        return true;
    Report(InputName(arg), why);
    return false;
}

bool ReadTextForCommand(const char *arg, std::string *text)
{
    // Found as an ENG input is, so that a missing text is said to be missing.
    std::string path;
    FILE *in = nullptr;
    switch (LocateInput(arg, &path, &in)) {
    case InputAt::Path:
        in = OpenText(arg);
        if (in == nullptr) {
            Report(arg, "cannot be opened");
            return false;
        }
        break;
    case InputAt::Stream:
        break;
    case InputAt::Missing:
        Report(arg, "no such file");
        return false;
    case InputAt::NotRegular:
        Report(arg, kNotRegular);
        return false;
    case InputAt::NoAnsiName:
        in = OpenText(arg);
        if (in == nullptr) {
            Report(arg, "cannot be opened");
            return false;
        }
        break;
    }
    bool read = ReadStreamForCommand(in, InputName(arg), text);
    if (in != stdin)
        fclose(in);
    return read;
}

int RunDump(const char *engArg, bool textconv)
{
    std::string path, bytes;
    EngAt at = FindEngInput(engArg, &path, &bytes);
    if (at == EngAt::Failed)
        return kExitFailed;
    // git shows what a textconv writes, and stops at a failure: there the
    // warnings are comment lines before the entries.
    std::vector<std::string> warnings = RecoveryWarnings(at, engArg, path);
    std::string notes;
    if (textconv) {
        for (const std::string &warning : warnings)
            notes += "# engtool: " + TextconvName(engArg) + ": warning: " + warning + "\n";
    } else {
        WarnAll(engArg, warnings);
    }
    std::string why;
    if (!LoadEngInput(at, path, bytes, &why)) {
        if (!textconv) {
            Report(InputName(engArg), why);
            return kExitFailed;
        }
        if (at == EngAt::Path)
            return DumpRefused(engArg, why, notes);
        bool whole = bytes.size() <= kMostListed;
        bytes.resize(std::min(bytes.size(), kMostListed));
        return WriteStdout(RefusedListing(InputName(engArg), why, bytes, whole)) ? kExitOk : kExitFailed;
    }
    std::string out = notes;
    DumpTable(out);
    EntryTable::Clear();
    return WriteStdout(out) ? kExitOk : kExitFailed;
}

int RunBuild(const char *textArg, const char *engArg, bool fold)
{
    std::string text;
    if (!ReadTextForCommand(textArg, &text))
        return kExitFailed;
    ParseError error;
    std::vector<FoldedLine> folds;
    if (!ParseDump(text, &error, fold ? &folds : nullptr)) {
        std::string where = InputName(textArg) + ":" + std::to_string(error.line);
        if (error.column > 0)
            where += ":" + std::to_string(error.column);
        Report(where, error.message);
        return kExitFailed;
    }
    // What was folded is told whether or not the save succeeds: it is what
    // the table would hold.
    for (const FoldedLine &f : folds)
        Warn(InputName(textArg) + ":" + std::to_string(f.line), "entry " + EntryId(f.entry) + ": folded " + f.list);
    bool saved = SaveForCommand(engArg);
    EntryTable::Clear();
    return saved ? kExitOk : kExitFailed;
}

int RunCheck(const char *engArg)
{
    std::string path, bytes;
    EngAt at = FindEngInput(engArg, &path, &bytes);
    if (at == EngAt::Failed)
        return kExitFailed;
    // A recovery copy is a finding too: the file may be incomplete.
    std::vector<std::string> warnings = RecoveryWarnings(at, engArg, path);
    WarnAll(engArg, warnings);
    std::optional<HeldForReading> held;
    if (at == EngAt::Path) {
        held.emplace(path.c_str());
        if (held->Opened() != ImageRead::Read) {
            Report(engArg, ImageReadProblem(held->Opened()));
            return kExitFailed;
        }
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
    EntryTable::Clear();
    held.reset(); // before stdout, which may block
    if (!readable) {
        Report(name, report.readable ? kReaderLimit : report.findings.front());
        return kExitFailed;
    }
    std::string out;
    if (report.packed)
        out = name + ": packed, " + std::to_string(report.entries) + " entries, " + std::to_string(bytes.size()) +
              " bytes\n";
    for (const std::string &finding : report.findings)
        out += name + ": " + finding + "\n";
    for (const std::string &warning : warnings)
        out += name + ": " + warning + "\n";
    if (!WriteStdout(out))
        return kExitFailed;
    return report.packed && warnings.empty() ? kExitOk : kExitFound;
}
