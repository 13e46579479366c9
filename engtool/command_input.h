// Where a command's input comes from: an ENG file or a text named on the
// command line, "-" for stdin, and why the reader refuses what it finds.
#pragma once

#include <string>
#include <vector>

#include "file_image.h"

// How messages name an input: "<stdin>" for "-", else the argument.
std::string InputName(const char *arg);

// Loads the ENG file named on the command line ("-": stdin) into the
// EntryTable; on false the reason has been reported.
bool LoadForCommand(const char *arg);

// Reads a text named on the command line ("-": stdin) whole, up to
// kInputLimit; on false the reason has been reported.
bool ReadTextForCommand(const char *arg, std::string *text);

// The parts LoadForCommand is made of, for the commands that look closer at
// an ENG input (dump --textconv, check).

// An ENG input: at *path for the file functions, or its bytes in *bytes.
enum class EngAt { Path, Bytes, Failed };

// Finds the ENG input arg names; on Failed the reason has been reported.
EngAt FindEngInput(const char *arg, std::string *path, std::string *bytes);

// What Load found of the recovery copies of the ENG file at path (none for a
// stream): one warning for each copy that cut-short saves left, newest
// first, and at most one line on files of other users named like copies,
// each as the rest of a line naming arg.
struct RecoveryNotes {
    std::vector<std::string> copies;
    std::vector<std::string> others;
};
RecoveryNotes RecoveryWarnings(EngAt at, const char *arg, const std::string &path);
// Warns of each: the copies, then the others.
void WarnAll(const char *arg, const RecoveryNotes &notes);

// Loads the input that FindEngInput found; on false, *why says why not.
bool LoadEngInput(EngAt at, const std::string &path, const std::string &bytes, std::string *why);

// What went wrong with a read, in a few words.
const char *ImageReadProblem(ImageRead result);

// Why the reader refuses these bytes: where its walk stops for its limit on
// the texts' copies, else check's first finding (or, when the layout is
// sound, kReaderLimit). Quick however many entries repeat a long text.
std::string WhyReaderRefuses(const unsigned char *image, size_t size);

// Why a check finds a file readable that the reader still refuses.
extern const char kReaderLimit[];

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
