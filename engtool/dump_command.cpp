// engtool dump: an ENG file as text, a line per entry; with --textconv, as
// git's diff shows it, a file the reader refuses as its bytes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "entry_table.h"
#include "git_setup_note.h"
#include "host.h"
#include "report.h"
#include "stream_input.h"
#include "text_form.h"

namespace {

// The most bytes dump --textconv lists of a file the reader refuses: every
// byte an ENG file's offsets can reach, and far more.
const size_t kMostListed = 1024 * 1024;

// The lines dump --textconv shows for bytes the reader refuses.
std::string RefusedListing(const std::string &name, const std::string &why, const std::string &bytes, bool whole)
{
    std::string out = "# engtool: " + name + ": " + why + "; " + (whole ? "its " : "its first ") +
                      std::to_string(bytes.size()) +
                      " bytes follow, escaped as in a dump, a line after each zero byte (\\x00)\n";
    DumpBytes(bytes, out);
    return out;
}

// Whether the six characters at text[at] are letters or digits, as the
// XXXXXX of a temporary name become.
bool SixAlnum(const std::string &text, size_t at)
{
    if (text.size() < at + 6)
        return false;
    for (size_t k = at; k < at + 6; ++k)
        if (!isalnum(static_cast<unsigned char>(text[k])))
            return false;
    return true;
}

// The name dump --textconv gives a file in its lines. git hands a textconv
// a blob of history as a temporary file: TMPDIR/git-blob-XXXXXX/NAME (git
// 2.25 and later), or TMPDIR/XXXXXX_NAME (six letters or digits and an
// underscore before the file's own name). That is shown as NAME. Any other
// name is shown as given.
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
    const std::string blobFolder = "/git-blob-";
    size_t inner = folder.rfind('/');
    if (inner != std::string::npos && folder.compare(inner, blobFolder.size(), blobFolder) == 0 &&
        folder.size() == inner + blobFolder.size() + 6 && SixAlnum(folder, inner + blobFolder.size())) {
        std::string outer = folder.substr(0, inner);
        return outer == temporary || outer == "/tmp" ? base : name;
    }
    if (folder != temporary && folder != "/tmp")
        return name;
    if (base.size() < 8 || base[6] != '_' || !SixAlnum(base, 0))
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

int RunDump(const char *engArg, bool textconv)
{
    std::string path, bytes;
    EngAt at = FindEngInput(engArg, &path, &bytes);
    if (at == EngAt::Failed)
        return kExitFailed;
    // git shows what a textconv writes, and stops at a failure: there the
    // warnings are comment lines before the entries.
    const RecoveryNotes warnings = RecoveryWarnings(at, engArg, path);
    std::string notes;
    if (textconv) {
        for (const std::vector<std::string> *lines : {&warnings.copies, &warnings.others})
            for (const std::string &warning : *lines)
                notes += "# engtool: " + TextconvName(engArg) + ": warning: " + warning + "\n";
        if (std::string note = GitSetUpNoteForTextconv(); !note.empty())
            notes += "# engtool: " + TextconvName(engArg) + ": " + note + "\n";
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
