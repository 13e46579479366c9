// What the table holds on the heap after a load, and what the heap grows by
// over many loads and closes in the dialog; counted as heap_count.h says.
#pragma once

#include "windows_api.h"

namespace bench {

struct MemoryFigures {
    long long held = 0, heldMallinfo = 0, entryBytes = 0, entries = 0;
    long long grownCounted = 0, grownMallinfo = 0;
    int cycles = 0;
};
extern MemoryFigures memory;

// Loads the typical workload into the table and measures what it holds, then
// loads and closes it 1,000 times in the dialog and measures what the heap grew.
void MeasureMemory(HWND dialog);

} // namespace bench
