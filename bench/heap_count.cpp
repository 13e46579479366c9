#include "heap_count.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "editor.h"
#include "eng_file.h"
#include "entry_table.h"
#include "workloads.h"

// The table's code, the reader and the file functions are linked with
// --wrap=malloc,realloc,free, and operator new and delete below go through
// the same wrappers: while counting is on, every block they make is counted.
extern "C" {
void *__real_malloc(size_t size);
void *__real_realloc(void *block, size_t size);
void __real_free(void *block);
}

namespace {

// Off while timing, so that the figures and their baselines run plain.
bool counting = false;
long long liveUsable = 0; // malloc_usable_size of the live counted blocks
long long liveBlocks = 0;

} // namespace

extern "C" void *__wrap_malloc(size_t size)
{
    void *block = __real_malloc(size);
    if (counting && block != nullptr) {
        liveUsable += static_cast<long long>(malloc_usable_size(block));
        ++liveBlocks;
    }
    return block;
}

extern "C" void *__wrap_realloc(void *block, size_t size)
{
    if (!counting)
        return __real_realloc(block, size);
    long long old = block != nullptr ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void *grown = __real_realloc(block, size);
    if (grown != nullptr) {
        liveUsable += static_cast<long long>(malloc_usable_size(grown)) - old;
        if (block == nullptr)
            ++liveBlocks;
    } else if (block != nullptr && size == 0) {
        liveUsable -= old;
        --liveBlocks;
    }
    return grown;
}

extern "C" void __wrap_free(void *block)
{
    if (counting && block != nullptr) {
        liveUsable -= static_cast<long long>(malloc_usable_size(block));
        --liveBlocks;
    }
    __real_free(block);
}

void *operator new(size_t size)
{
    void *block = __wrap_malloc(size > 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void *operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void *block) noexcept
{
    __wrap_free(block);
}

void operator delete[](void *block) noexcept
{
    __wrap_free(block);
}

void operator delete(void *block, size_t) noexcept
{
    __wrap_free(block);
}

void operator delete[](void *block, size_t) noexcept
{
    __wrap_free(block);
}

namespace bench {

MemoryFigures memory;

namespace {

struct HeapNow {
    long long usable, blocks, inUse;
};

HeapNow Heap()
{
    struct mallinfo2 info = mallinfo2();
    return {liveUsable, liveBlocks, static_cast<long long>(info.uordblks + info.hblkhd)};
}

// glibc puts one size word before each block in use.
const long long kBlockHeader = sizeof(size_t);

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
    counting = true;
    HeapNow before = Heap();
    if (!LoadEngFile(w.path.c_str())) {
        fprintf(stderr, "cannot load %s\n", w.path.c_str());
        exit(1);
    }
    HeapNow after = Heap();
    memory.held = after.usable - before.usable + kBlockHeader * (after.blocks - before.blocks);
    memory.heldMallinfo = after.inUse - before.inUse;
    memory.entryBytes = static_cast<long long>(w.entryBytes);
    memory.entries = static_cast<long long>(w.entries);
    EntryTable::Clear();

    memory.cycles = 1000;
    LoadAndClose(dialog, w); // the list keeps its row array from here on
    before = Heap();
    for (int i = 0; i < memory.cycles; ++i)
        LoadAndClose(dialog, w);
    after = Heap();
    memory.grownCounted = after.usable - before.usable;
    memory.grownMallinfo = after.inUse - before.inUse;
    counting = false;
}

} // namespace bench
