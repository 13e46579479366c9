#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "dump_text.h"
#include "eng_check.h"
#include "eng_file.h"
#include "eng_image.h"
#include "entry_table.h"
#include "file_image.h"
#include "host.h"

namespace {

const char kReaderLimit[] = "the reader refuses it (its entries would take more memory than it allows, or "
                            "memory ran out)";
const char kTooMuchText[] = "Too much text to fit in an ENG file";
const char kNoAnsiName[] = "the name cannot be written in the ANSI code page (Windows-1252)";

// What went wrong with a read, in a few words.
const char *ImageReadProblem(ImageRead result)
{
    switch (result) {
    case ImageRead::Missing:
        return "no such file";
    case ImageRead::NotRegular:
        return "not a regular file";
    default:
        return "cannot be read";
    }
}

// The report of check on the file at path and its size, or the problem of
// reading it.
ImageRead CheckFile(const char *path, CheckReport *report, size_t *size)
{
    unsigned char *image = nullptr;
    ImageRead read = ReadFileImage(path, &image, size);
    if (read == ImageRead::Read)
        *report = CheckImage(image, *size);
    free(image);
    return read;
}

// Why the reader refused the file at path, as well as its bytes tell.
std::string WhyRefused(const char *path)
{
    CheckReport report;
    size_t size = 0;
    ImageRead read = CheckFile(path, &report, &size);
    if (read != ImageRead::Read)
        return ImageReadProblem(read);
    if (!report.readable)
        return report.findings.front();
    return kReaderLimit;
}

bool ReadAll(FILE *in, std::string *text)
{
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0)
        text->append(chunk, got);
    return !ferror(in);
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

} // namespace

void Report(const std::string &where, const std::string &what)
{
    std::string line = where + ": " + what + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

bool LoadForCommand(const char *arg)
{
    std::string path;
    if (!AnsiPath(arg, &path)) {
        Report(arg, kNoAnsiName);
        return false;
    }
    if (LoadEngFile(path.c_str()))
        return true;
    Report(arg, WhyRefused(path.c_str()));
    return false;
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
            Report("<stdout>", SaveProblem(SaveResult::TooLarge, kTooMuchText));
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
    std::string path;
    if (!AnsiPath(arg, &path)) {
        Report(arg, kNoAnsiName);
        return false;
    }
    SaveResult result = SaveEngFile(path.c_str());
    if (result == SaveResult::Saved)
        return true;
    Report(arg, SaveProblem(result, kTooMuchText));
    return false;
}

bool SaveBytesForCommand(const char *arg, const std::string &bytes)
{
    if (IsStdout(arg))
        return WriteStdout(bytes);
    std::string path;
    if (!AnsiPath(arg, &path)) {
        Report(arg, kNoAnsiName);
        return false;
    }
    SaveResult result = SaveFileBytes(path.c_str(), bytes.data(), bytes.size());
    if (result == SaveResult::Saved)
        return true;
    Report(arg, SaveProblem(result, "too large to write (4 GiB or more)"));
    return false;
}

int RunDump(const char *engArg)
{
    if (!LoadForCommand(engArg))
        return kExitFailed;
    std::string out;
    DumpTable(out);
    EntryTable::Clear();
    return WriteStdout(out) ? kExitOk : kExitFailed;
}

int RunBuild(const char *textArg, const char *engArg)
{
    std::string text;
    bool fromStdin = std::string(textArg) == "-";
    std::string textName = fromStdin ? "<stdin>" : textArg;
    FILE *in = fromStdin ? stdin : fopen(textArg, "rb");
    if (in == nullptr) {
        Report(textName, "cannot be opened");
        return kExitFailed;
    }
    bool read = ReadAll(in, &text);
    if (!fromStdin)
        fclose(in);
    if (!read) {
        Report(textName, "cannot be read");
        return kExitFailed;
    }
    ParseError error;
    if (!ParseDump(text, &error)) {
        std::string where = textName + ":" + std::to_string(error.line);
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
    std::string path;
    if (!AnsiPath(engArg, &path)) {
        Report(engArg, kNoAnsiName);
        return kExitFailed;
    }
    CheckReport report;
    size_t size = 0;
    ImageRead read = CheckFile(path.c_str(), &report, &size);
    if (read != ImageRead::Read) {
        Report(engArg, ImageReadProblem(read));
        return kExitFailed;
    }
    // The reader has the last word on what it takes.
    if (report.readable && !LoadEngFile(path.c_str())) {
        report.readable = false;
        report.packed = false;
        report.findings.insert(report.findings.begin(), kReaderLimit);
    }
    EntryTable::Clear();
    std::string out;
    if (report.packed)
        out = std::string(engArg) + ": packed, " + std::to_string(report.entries) + " entries, " +
              std::to_string(size) + " bytes\n";
    for (const std::string &finding : report.findings)
        out += std::string(engArg) + ": " + finding + "\n";
    if (!WriteStdout(out))
        return kExitFailed;
    return report.packed ? kExitOk : kExitFound;
}
