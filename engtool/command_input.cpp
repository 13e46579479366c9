// The input side of the commands: finding an ENG file or text named on the
// command line, reading it whole or loading it, and saying why the reader
// refuses it.
#include "command_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eng_file.h"
#include "eng_layout.h"
#include "entry_id.h"
#include "entry_table.h"
#include "host.h"
#include "layout_check.h"
#include "report.h"
#include "stream_input.h"

namespace {

// Shared by the messages of FindEngInput, ImageReadProblem and ReadTextForCommand.
const char kNotRegular[] = "not a regular file, a pipe or a device";

// Why the reader refuses the file at path, as well as its bytes tell.
std::string WhyRefused(const char *path)
{
    unsigned char *image = nullptr;
    size_t size = 0;
    ImageRead read = ReadFileImage(path, &image, &size);
    std::string why = read != ImageRead::Read ? ImageReadProblem(read) : WhyReaderRefuses(image, size);
    // Freed whether or not the read succeeded. After a failed read image may still be null, which
    // free accepts.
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
    // Reached only for a value outside the three cases handled above.
    return false;
}

} // namespace

const char kReaderLimit[] = "the reader refuses it (its entries would take more memory than it allows, or "
                            "memory ran out)";

std::string WhyReaderRefuses(const unsigned char *image, size_t size)
{
    // The reader's own walk and limit first: it stops where the copies of the
    // texts pass it, so a file of many entries over one long text is told
    // without a look at every entry (which would read that text for each).
    size_t budget = size < kMinCopyBudget ? kMinCopyBudget : size;
    // limit keeps the starting budget for the message, because the walk spends budget down.
    const size_t limit = budget;
    EngWalk walk = WalkEngImage(image, size, [&budget](size_t, size_t begin, size_t zero) {
        // Each entry costs its text plus its terminating zero: a text at byte 10 with its zero at
        // 14 takes 5 bytes. Entries that point at one shared text are each charged for it.
        size_t bytes = zero - begin + 1;
        // Returning false stops the walk at this entry, which is then told through walk.entry and
        // walk.entries.
        if (bytes > budget)
            return false;
        budget -= bytes;
        return true;
    });
    if (walk.layout == EngLayout::Stopped)
        return "the reader refuses it: its " + std::to_string(walk.entries) + " entries' texts come to more than " +
               std::to_string(limit) + " bytes by " + EntryName(walk.entry) +
               " (the reader takes texts up to the file's size, or 64 MiB for a smaller file; here entries repeat "
               "long texts)";
    // The walk finished within the limit and the layout is sound, so the refusal is put down to
    // memory.
    if (walk.layout == EngLayout::Read)
        return kReaderLimit;
    // Any other outcome is a layout fault that check names, and its first finding is the reason
    // given.
    return CheckImage(image, size).findings.front();
}

const char *ImageReadProblem(ImageRead result)
{
    // Read, and any failure not listed, fall to "cannot be read".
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

EngAt FindEngInput(const char *arg, std::string *path, std::string *bytes)
{
    FILE *stream = nullptr;
    switch (LocateInput(arg, path, &stream)) {
    // A path is left for the file functions to open; nothing is read here.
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
    // Only a stream is read here. stdin is left open because engtool does not own it, but a stream
    // that LocateInput opened is closed.
    bool read = ReadStreamForCommand(stream, InputName(arg), bytes);
    if (stream != stdin)
        fclose(stream);
    return read ? EngAt::Bytes : EngAt::Failed;
}

RecoveryNotes RecoveryWarnings(EngAt at, const char *arg, const std::string &path)
{
    RecoveryNotes notes;
    // A stream has no recovery copies beside it, so there is nothing to warn of.
    if (at != EngAt::Path)
        return notes;
    const RecoveryCopies found = RecoveryCopiesOf(path.c_str());
    // Example: a copy with no recorded time and 120 bytes is described as "time not recorded, 120
    // bytes".
    for (const RecoveryCopy &copy : found.copies) {
        std::string details = (copy.made.empty() ? "time not recorded" : "made " + copy.made) + ", " +
                              std::to_string(copy.size) + " bytes";
        notes.copies.push_back("recovery copy " + copy.path + " (" + details +
                               ") holds its bytes from before a save that was cut short; " + arg +
                               " may be incomplete: check the copy, then compare the two before saving it");
    }
    // Other users' files are only counted, in one line worded in the singular or the plural.
    if (found.othersFiles == 1)
        notes.others.push_back("1 file that is not the user's is named like a recovery copy of it; it is not ours and "
                               "was left alone");
    else if (found.othersFiles > 1)
        notes.others.push_back(std::to_string(found.othersFiles) +
                               " files that are not the user's are named like recovery copies of it; they are not "
                               "ours and were left alone");
    return notes;
}

void WarnAll(const char *arg, const RecoveryNotes &notes)
{
    // The copies come first, then the others, each line naming arg.
    for (const std::vector<std::string> *lines : {&notes.copies, &notes.others})
        for (const std::string &line : *lines)
            Warn(arg, line);
}

bool LoadEngInput(EngAt at, const std::string &path, const std::string &bytes, std::string *why)
{
    if (at == EngAt::Bytes) {
        // Bytes read from a stream are loaded from memory, and the reason for a refusal is worked
        // out from those same bytes.
        if (LoadEngBytes(bytes))
            return true;
        *why = WhyReaderRefuses(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
        return false;
    }
    // The handle stays open until the function returns. So LoadEngFile and WhyRefused read the
    // same file, which no save can change in between.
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
    // Warnings are given before the load, so they are shown even when the load fails.
    WarnAll(arg, RecoveryWarnings(at, arg, path));
    if (LoadEngInput(at, path, bytes, &why))
        return true;
    // For "-", the reason names "<stdin>".
    Report(InputName(arg), why);
    return false;
}

bool ReadTextForCommand(const char *arg, std::string *text)
{
    // Found as an ENG input is, so that a missing text is said to be missing.
    std::string path;
    FILE *in = nullptr;
    switch (LocateInput(arg, &path, &in)) {
    // A text is opened again by the name as given; the path from LocateInput is not used.
    case InputAt::Path:
    case InputAt::NoAnsiName: // a text is opened by its name as given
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
    }
    // The same size limit and messages apply as for an ENG input read from a stream.
    bool read = ReadStreamForCommand(in, InputName(arg), text);
    if (in != stdin)
        fclose(in);
    return read;
}
