// engtool status: for each PO file, what po-import would make of it against
// the table (translated, fuzzy, untranslated, stale, refused, entries with
// no message) and the bytes the translated table takes, without writing.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "command_input.h"
#include "command_output.h"
#include "commands.h"
#include "eng_image.h"
#include "eng_layout.h"
#include "entry_table.h"
#include "po_import.h"
#include "report.h"

namespace {

// The bytes the 16-bit offsets reach.
const uint64_t kReach = kMaxOffset + 1;

struct Status {
    std::string po;
    bool counted = false;
    size_t entries = 0;
    Tally tally;
    uint64_t bytes = 0;     // the packed translated table
    uint64_t lastStart = 0; // where its last text begins: at most kMaxOffset for it to fit
};

// Puts the texts back as the EntryTable; false after a report.
bool Restore(const std::vector<std::string> &texts, const char *engArg)
{
    // Clearing first means each PO file is surveyed against the texts as loaded, not against the
    // table an earlier import left behind.
    EntryTable::Clear();
    for (const std::string &text : texts) {
        char *entry = EntryTable::CopyText(text.data(), text.size());
        // The first failed copy or append stops the restore and leaves the table partly filled;
        // Survey clears it afterwards either way.
        if (entry == nullptr || !EntryTable::Append(entry)) {
            Report(engArg, "not enough memory for the entries");
            return false;
        }
    }
    return true;
}

// Each PO file goes through the same steps: restore the loaded texts, run the import in survey
// mode with stale entries skipped, count into the tally, measure the translated table, then clear
// it so the next file starts afresh.
Status Survey(const std::vector<std::string> &texts, const char *engArg, const char *poArg)
{
    Status status;
    status.po = InputName(poArg);
    status.entries = texts.size();
    PoImportOptions options;
    options.skipStale = true;
    options.survey = true;
    std::string poText;
    // The && chain runs in order: the PO file is read only after the table is restored, and it is
    // imported only if it was read.
    status.counted = Restore(texts, engArg) && ReadTextForCommand(poArg, &poText) &&
                     ImportPoText(poText, poArg, engArg, options, &status.tally);
    if (status.counted) {
        status.bytes = PackedTableSize();
        size_t n = EntryTable::Count();
        // The last text starts its own length plus its terminating zero before the end. For
        // example, 100 bytes with a last text of "abc" gives 100 - 4 = 96. An empty table gives 0,
        // which always fits.
        status.lastStart = n == 0 ? 0 : status.bytes - strlen(EntryTable::At(n - 1)) - 1;
    }
    EntryTable::Clear();
    return status;
}

std::string Bytes(const Status &s)
{
    // The cases are checked in order. A last entry starting past kMaxOffset does not fit, and the
    // excess is what the earlier texts must lose; for example, lastStart = kMaxOffset + 5 reads "5
    // bytes too long".
    std::string line = std::to_string(s.bytes) + " of " + std::to_string(kReach) + " bytes";
    if (s.lastStart > kMaxOffset)
        return line + ", too many: the texts before the last entry are " + std::to_string(s.lastStart - kMaxOffset) +
               " bytes too long";
    // This is reached only when the last entry starts within reach, so any bytes past kReach
    // belong to the last text alone, which is allowed.
    if (s.bytes > kReach)
        return line + " (the last entry runs " + std::to_string(s.bytes - kReach) + " bytes past them)";
    return line + ", " + std::to_string(kReach - s.bytes) + " left";
}

std::string Line(const Status &s)
{
    // Restore, ReadTextForCommand or ImportPoText has already reported why.
    if (!s.counted)
        return s.po + ": not counted (the reason is above)\n";
    const Tally &t = s.tally;
    return s.po + ": " + std::to_string(t.translated) + " of " + std::to_string(s.entries) + " entries translated, " +
           std::to_string(t.fuzzy) + " fuzzy, " + std::to_string(t.untranslated) + " untranslated, " +
           std::to_string(t.stale) + " stale, " + std::to_string(t.refused) + " refused" +
           (t.refused > 0 ? " (po-import --list names them)" : "") + ", " + std::to_string(t.noMessage) +
           (t.noMessage == 1 ? " entry" : " entries") + " with no message; " + Bytes(s) + "\n";
}

// A file name as a JSON string: bytes that are not UTF-8 as U+FFFD.
std::string JsonString(const std::string &text)
{
    std::string out = "\"";
    for (size_t k = 0; k < text.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(text[k]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            const char hex[] = "0123456789abcdef";
            out += std::string("\\u00") + hex[c >> 4] + hex[c & 15];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The length is taken from the lead byte. Bytes 80–C1 give 0, so they are never
            // copied; the sequence counts as valid when it fits in the text and each following
            // byte is 10xxxxxx.
            size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            bool valid = length > 0 && k + length <= text.size();
            for (size_t i = 1; valid && i < length; ++i)
                valid = (static_cast<unsigned char>(text[k + i]) & 0xC0) == 0x80;
            if (valid) {
                out += text.substr(k, length);
                // The loop's ++k adds the final 1, so k moves past the whole sequence.
                k += length - 1;
            } else {
                // Only the one byte is replaced; the byte after it is looked at afresh.
                out += "\\ufffd";
            }
        }
    }
    return out + "\"";
}

std::string JsonObject(const Status &s)
{
    std::string out = "{\"po\": " + JsonString(s.po) + ", \"counted\": " + (s.counted ? "true" : "false");
    if (s.counted) {
        const Tally &t = s.tally;
        const std::pair<const char *, uint64_t> numbers[] = {
            {"entries", s.entries},           {"translated", t.translated}, {"fuzzy", t.fuzzy},
            {"untranslated", t.untranslated}, {"stale", t.stale},           {"refused", t.refused},
            {"no_message", t.noMessage},      {"bytes", s.bytes},           {"limit", kReach}};
        for (const auto &[name, value] : numbers)
            out += std::string(", \"") + name + "\": " + std::to_string(value);
        // "fits" follows lastStart, not bytes, so a table whose last entry runs past the limit
        // still fits.
        out += std::string(", \"fits\": ") + (s.lastStart <= kMaxOffset ? "true" : "false");
    }
    return out + "}";
}

} // namespace

int RunStatus(const std::vector<const char *> &operands, bool json)
{
    size_t fromStdin = 0;
    for (const char *arg : operands)
        fromStdin += strcmp(arg, "-") == 0;
    // A stream can feed only one operand, so every "-" among all operands is counted.
    if (fromStdin > 1) {
        Report("", "only one of FILE.eng and the PO files can be stdin (-)");
        return kExitFailed;
    }
    // Operands must not be empty: the first is the ENG file, and the rest are PO files.
    const char *engArg = operands[0];
    if (!LoadForCommand(engArg))
        return kExitFailed;
    // The texts are copied out because each import rewrites the table; Survey restores them from
    // this copy.
    std::vector<std::string> texts;
    for (size_t k = 0; k < EntryTable::Count(); ++k)
        texts.push_back(EntryTable::At(k));
    EntryTable::Clear();
    std::string out = json ? "[" : "";
    int code = kExitOk;
    // A PO file that fails marks the exit as failed, but the files after it are still surveyed.
    for (size_t k = 1; k < operands.size(); ++k) {
        Status s = Survey(texts, engArg, operands[k]);
        if (!s.counted)
            code = kExitFailed;
        // Every JSON object but the first is preceded by ",\n ".
        out += json ? std::string(k > 1 ? ",\n " : "") + JsonObject(s) : Line(s);
    }
    if (json)
        out += "]\n";
    // A failed write to stdout makes the exit code fail whatever the surveys gave.
    return WriteStdout(out) ? code : kExitFailed;
}
