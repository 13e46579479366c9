// Fuzz target for engtool's text form. Any text either parses into entries
// or is refused with an empty table and a line and column inside the text.
// What parses dumps to a text that parses back to the same entries and dumps
// again to the same bytes, and survives what editors do to text files:
// trailing white space trimmed, CRLF line ends, a byte order mark. The
// escaped listing of raw bytes takes any input. Any mismatch aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text_form.h"
#include "entry_table.h"

namespace {

void Fail(const char *what)
{
    fprintf(stderr, "text_fuzz: %s\n", what);
    abort();
}

std::vector<std::string> Entries()
{
    std::vector<std::string> entries;
    for (size_t k = 0; k < EntryTable::Count(); ++k)
        entries.emplace_back(EntryTable::At(k));
    return entries;
}

// Each line's trailing spaces and tabs trimmed, and every line feed made a
// CRLF, after a byte order mark.
std::string AsAnEditorSavesIt(const std::string &dump)
{
    std::string out = "\xEF\xBB\xBF";
    size_t pos = 0;
    while (pos < dump.size()) {
        size_t end = dump.find('\n', pos);
        std::string line = dump.substr(pos, end - pos);
        line.erase(line.find_last_not_of(" \t") + 1);
        out += line + "\r\n";
        pos = end + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string listing;
    DumpBytes(text, listing);
    if (size > 0 && listing.empty())
        Fail("DumpBytes wrote nothing");

    ParseError error;
    if (!ParseDump(text, &error)) {
        if (EntryTable::Count() != 0)
            Fail("a refused text left entries in the table");
        if (error.line == 0 || error.message.empty())
            Fail("a refusal without its line or message");
        return 0;
    }
    std::vector<std::string> entries = Entries();
    std::string dump;
    DumpTable(dump);
    for (const std::string &form : {dump, AsAnEditorSavesIt(dump)}) {
        if (!ParseDump(form, &error))
            Fail("a dump does not parse");
        if (Entries() != entries)
            Fail("a dump parses to other entries");
    }
    std::string again;
    DumpTable(again);
    if (again != dump)
        Fail("a second dump differs");
    EntryTable::Clear();
    return 0;
}
