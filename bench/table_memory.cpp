#include "table_memory.h"

#include <cstdio>
#include <cstdlib>

#include "editor.h"
#include "eng_file.h"
#include "entry_table.h"
#include "heap_count.h"
#include "workloads.h"

namespace bench {

MemoryFigures memory;

namespace {

// What OnLoad does once the file dialog has answered, then Close. (OnLoad
// itself would go through the headless file dialog, whose log of requests
// grows with every call and would hide the heap figure.)
void LoadAndClose(HWND dialog, const Workload &w)
{
    snprintf(CurrentPath, sizeof CurrentPath, "%s", w.path.c_str());
    LoadCurrentPath(dialog);
    OnClose(dialog);
}

} // namespace

void MeasureMemory(HWND dialog)
{
    const Workload &w = W("typical");
    EntryTable::Clear();
    CountHeap(true);
    HeapNow before = CountedHeap();
    long long inUseBefore = MallinfoInUse();
    if (!LoadEngFile(w.path.c_str())) {
        fprintf(stderr, "cannot load %s\n", w.path.c_str());
        exit(1);
    }
    HeapNow after = CountedHeap();
    memory.held = after.Held() - before.Held();
    memory.heldMallinfo = MallinfoInUse() - inUseBefore;
    memory.entryBytes = static_cast<long long>(w.entryBytes);
    memory.entries = static_cast<long long>(w.entries);
    EntryTable::Clear();

    memory.cycles = 1000;
    LoadAndClose(dialog, w); // the list keeps its row array from here on
    before = CountedHeap();
    inUseBefore = MallinfoInUse();
    for (int i = 0; i < memory.cycles; ++i)
        LoadAndClose(dialog, w);
    after = CountedHeap();
    memory.grownCounted = after.usable - before.usable;
    memory.grownMallinfo = MallinfoInUse() - inUseBefore;
    CountHeap(false);
}

} // namespace bench
