// Fuzz target for engtool's PO import: any bytes as a PO file against a small
// table. The import either takes the translations, each entry then holding
// bytes of Windows-1252 without a zero, or refuses; gettext's library reads
// the text, and a fatal error of its is taken back here rather than ending
// the process. Run with -detect_leaks=0: the library keeps what a fatal
// error interrupts. Any crash or sanitizer report is the finding.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "entry_table.h"
#include "po_file.h"
#include "po_import.h"

namespace {

jmp_buf gBack;

void TakeBack()
{
    longjmp(gBack, 1);
}

void SetTable()
{
    EntryTable::Clear();
    for (const char *text : {"Open", "", "Quit", "a\x04z", "Caf\xE9"}) {
        std::string bytes = text;
        EntryTable::Append(EntryTable::CopyText(bytes.data(), bytes.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    gOnFatalPoError = TakeBack;
    SetTable();
    std::string text(reinterpret_cast<const char *>(data), size);
    Tally tally;
    if (setjmp(gBack) == 0) {
        bool skipStale = size % 2 == 1;
        if (ImportPoText(text, "fuzz.po", "fuzz.eng", skipStale, &tally) && EntryTable::Count() != 5)
            abort();
    }
    EntryTable::Clear();
    return 0;
}
