// Where a command's output goes: stdout for "-", else the file named on the
// command line, written through the editor's safe save.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_output.h"
#include "eng_file.h"
#include "eng_image.h"
#include "eng_layout.h"
#include "entry_id.h"
#include "entry_table.h"
#include "host.h"
#include "report.h"

namespace {

const char kTooMuchText[] = "Too much text to fit in an ENG file";

// The folder part of a path as it was given; "" when it has none.
std::string FolderOf(const std::string &path)
{
#ifdef _WIN32
    const char kSeparators[] = "/\\";
#else
    const char kSeparators[] = "/";
#endif
    size_t last = path.find_last_of(kSeparators);
    if (last == std::string::npos)
        return "";
    size_t end = path.find_last_not_of(kSeparators, last);
    return path.substr(0, end == std::string::npos ? 1 : end + 1); // the root keeps its separator
}

// Why an in-place save could make no recovery copy of the old bytes.
std::string NoCopyReason()
{
    const std::string none = "no recovery copy of its old bytes could be made beside it, ";
    switch (WhyNoRecoveryCopy()) {
    case NoCopyBecause::NoRoom:
        return "there is no room for a recovery copy of its old bytes (the disk or the quota is full)";
    case NoCopyBecause::NoStateFolder:
        return none + "and there is no state folder for one (none is set: LOCALAPPDATA on Windows, "
                      "XDG_STATE_HOME or HOME elsewhere)";
    case NoCopyBecause::StateNotPrivate:
        return none + "and the state folder is not one for it: it is not the user's own, or others may write in it";
    case NoCopyBecause::StateIsLink:
        return none + "and the state folder is a link, which is never trusted with one";
    case NoCopyBecause::PathTooLong:
        return "the path is too long for a recovery copy's name, beside it or in the state folder";
    case NoCopyBecause::CannotWrite:
        break;
    }
    return none + "nor in the state folder";
}

// What became of the file arg names after a save that did not give Saved, as
// the rest of the line that names it; tooLarge is what TooLarge means for its
// bytes.
std::string SaveProblem(SaveResult result, const char *arg, const char *tooLarge)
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
               "in a recovery copy, NAME.~TIME-DIGITS.recovery, beside it or in the state folder)";
    case SaveResult::TooLarge:
        return std::string(tooLarge) + "; nothing was written";
    case SaveResult::FileChanged:
        return "was replaced or removed since engtool read it; nothing was written";
    case SaveResult::FolderChanged: {
        std::string folder = FolderOf(arg);
        return "refused: " + (folder.empty() ? std::string("the working folder") : "its folder, " + folder + ",") +
               " is no longer the folder engtool read it from (moved or replaced, or a link stands there now); "
               "nothing was written";
    }
    case SaveResult::InUse:
        return std::string(kInUse) + "; nothing was written";
    case SaveResult::NoRecoveryCopy:
        return "had to be written in place, and " + NoCopyReason() + "; nothing was written";
    case SaveResult::NotFound:
        return "no such file or folder; nothing was written";
    case SaveResult::NotDurable:
        return "holds the new bytes now, but they are not known to be on the disk (syncing its folder failed); a "
               "crash could still lose them";
    }
    return "cannot be saved";
}

// Too much text for an ENG file, and by how many bytes: the last entry must
// begin at or below kMaxOffset.
std::string TooMuchText()
{
    size_t n = EntryTable::Count(), longest = 0, longestLength = 0;
    uint64_t last = 0;
    auto lengthOf = [](size_t k) { return strlen(EntryTable::At(k)); };
    WalkPacked(n, lengthOf, [&](size_t k, uint64_t begin) {
        size_t length = lengthOf(k) + 1;
        last = begin;
        if (k + 1 < n && length > longestLength) {
            longest = k;
            longestLength = length;
        }
        return true;
    });
    std::string why = kTooMuchText;
    // Only the start of each entry must be within reach of an offset: a long
    // entry fits last, and one appended after it finds no room.
    if (n > 0 && last > kMaxOffset)
        why += ": " + EntryName(n - 1) + " would begin at byte " + std::to_string(last) + ", " +
               std::to_string(last - kMaxOffset) + " bytes past " + std::to_string(kMaxOffset) +
               ", the last byte an offset reaches; the offsets and texts before it must shrink by that much (the "
               "longest text before it is " +
               EntryName(longest) + ", " + std::to_string(longestLength) +
               " bytes with its zero; only the last entry may run past " + std::to_string(kMaxOffset) + ")";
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
    Report(arg, SaveProblem(result, arg, tooLarge));
    return false;
}

} // namespace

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
        SaveResult built = BuildImageForSave(&image, &size);
        if (built != SaveResult::Saved) {
            Report("<stdout>", SaveProblem(built, arg, built == SaveResult::TooLarge ? TooMuchText().c_str() : ""));
            return false;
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
