#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "dump_text.h"
#include "eng_check.h"
#include "eng_file.h"
#include "eng_image.h"
#include "eng_input.h"
#include "entry_table.h"
#include "file_image.h"
#include "host.h"

namespace {

const char kReaderLimit[] = "the reader refuses it (its entries would take more memory than it allows, or "
                            "memory ran out)";
const char kTooMuchText[] = "Too much text to fit in an ENG file";
const char kNotRegular[] = "not a regular file, a pipe or a device";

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

// What became of the file after a save that did not give Saved, as the rest
// of the line that names it; tooLarge is what TooLarge means for its bytes.
std::string SaveProblem(SaveResult result, const char *tooLarge)
{
    switch (result) {
    case SaveResult::Saved:
        break;
    case SaveResult::NoMemory:
        return "not enough memory to save; nothing was written";
    case SaveResult::CreateFailed:
        return "cannot be opened for writing, or is not a regular file; nothing was written";
    case SaveResult::WriteFailed:
        return "cannot be written; it is as it was (or, where even its old bytes could not be written back, they are "
               "in a recovery copy, NAME.~DIGITS.recovery, beside it or in the state folder)";
    case SaveResult::TooLarge:
        return std::string(tooLarge) + "; nothing was written";
    case SaveResult::FileChanged:
        return "was replaced or removed since engtool read it; nothing was written";
    case SaveResult::NotDurable:
        return "holds the new bytes now, but they are not known to be on the disk (syncing its folder failed); a "
               "crash could still lose them";
    }
    return "cannot be saved";
}

// Too much text for an ENG file, and by how many bytes: the last entry must
// begin at or below offset 65535.
std::string TooMuchText()
{
    size_t n = EntryTable::Count(), last = 2 * n;
    for (size_t k = 0; k + 1 < n; ++k)
        last += strlen(EntryTable::At(k)) + 1;
    std::string why = kTooMuchText;
    if (n > 0 && last > 0xFFFF)
        why += ": entry " + EntryId(n - 1) + " would begin at byte " + std::to_string(last) + ", " +
               std::to_string(last - 0xFFFF) + " bytes past 65535";
    return why;
}

// Saves through the file functions at the path they take for arg.
bool SaveAt(const char *arg, const char *tooLarge, SaveResult (*save)(const char *path, const void *context),
            const void *context)
{
    std::string path, why;
    if (!LocateOutput(arg, &path, &why)) {
        Report(arg, why);
        return false;
    }
    SaveResult result = save(path.c_str(), context);
    if (result == SaveResult::Saved)
        return true;
    Report(arg, SaveProblem(result, tooLarge));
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
    return WriteStdout(RefusedListing(arg, why, bytes, read == StreamRead::Read)) ? kExitOk : kExitFailed;
}

} // namespace

void Report(const std::string &where, const std::string &what)
{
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
    std::string path, bytes;
    switch (FindEngInput(arg, &path, &bytes)) {
    case EngAt::Failed:
        return false;
    case EngAt::Path:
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

bool IsStdout(const char *arg)
{
    return strcmp(arg, "-") == 0;
}

bool WriteStdout(const std::string &bytes)
{
    if (fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && fflush(stdout) == 0)
        return true;
    Report("<stdout>", "cannot be written");
    return false;
}

bool SaveForCommand(const char *arg)
{
    if (IsStdout(arg)) {
        unsigned char *image = nullptr;
        size_t size = 0;
        switch (BuildEngImage(&image, &size)) {
        case EngImage::TooLarge:
            Report("<stdout>", SaveProblem(SaveResult::TooLarge, TooMuchText().c_str()));
            return false;
        case EngImage::NoMemory:
            Report("<stdout>", SaveProblem(SaveResult::NoMemory, kTooMuchText));
            return false;
        case EngImage::Built:
            break;
        }
        bool written = WriteStdout(std::string(reinterpret_cast<const char *>(image), size));
        free(image);
        return written;
    }
    return SaveAt(
        arg, TooMuchText().c_str(), [](const char *path, const void *) { return SaveEngFile(path); }, nullptr);
}

bool SaveBytesForCommand(const char *arg, const std::string &bytes)
{
    if (IsStdout(arg))
        return WriteStdout(bytes);
    return SaveAt(
        arg, "too large to write (4 GiB or more)",
        [](const char *path, const void *context) {
            const std::string &b = *static_cast<const std::string *>(context);
            return SaveFileBytes(path, b.data(), b.size());
        },
        &bytes);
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
    EntryTable::Clear();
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
    if (!WriteStdout(out))
        return kExitFailed;
    return report.packed ? kExitOk : kExitFound;
}
