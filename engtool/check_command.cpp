// engtool check: whether an ENG file is exactly as the editor writes it, and
// if not, how its layout differs.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "eng_file.h"
#include "entry_table.h"
#include "git_setup_note.h"
#include "layout_check.h"
#include "report.h"
#include "stream_input.h"

int RunCheck(const char *engArg)
{
    std::string path, bytes;
    EngAt at = FindEngInput(engArg, &path, &bytes);
    if (at == EngAt::Failed)
        return kExitFailed;
    // A recovery copy is a finding too: the file may be incomplete.
    const RecoveryNotes notes = RecoveryWarnings(at, engArg, path);
    WarnAll(engArg, notes);
    const std::vector<std::string> &warnings = notes.copies;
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
    const unsigned char *image = reinterpret_cast<const unsigned char *>(bytes.data());
    // The reader has the last word on what it takes, and is asked first: a
    // file it refuses is not looked at entry by entry.
    bool readable = at == EngAt::Path ? LoadEngFile(path.c_str()) : LoadEngBytes(bytes);
    EntryTable::Clear();
    held.reset(); // before stdout, which may block
    // A file in a git work tree whose set-up git-setup would make is told so.
    if (at == EngAt::Path)
        if (std::string note = GitSetUpNoteForFile(path); !note.empty())
            fprintf(stderr, "engtool: %s: %s\n", InputName(engArg).c_str(), note.c_str());
    if (!readable) {
        Report(name, WhyReaderRefuses(image, bytes.size()));
        return kExitFailed;
    }
    CheckReport report = CheckImage(image, bytes.size());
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
