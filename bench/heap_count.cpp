/*
 * Counts the heap by wrapping malloc, realloc and free at link time and sending operator new and
 * delete through the same wrappers, so C and C++ blocks adjust one running total of usable bytes
 * and blocks while counting is on. Grew keeps the peak as blocks come and go, and ResetHeapPeak
 * moves the zero point that HeapPeak subtracts.
 */
#include "heap_count.h"

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <new>

// The code under test is linked with --wrap=malloc,realloc,free, and operator
// new and delete below go through the same wrappers: while counting is on,
// every block they make is counted.
extern "C" {
void *__real_malloc(size_t size);
void *__real_realloc(void *block, size_t size);
void __real_free(void *block);
}

namespace {

bool counting = false;
bench::HeapNow live;
long long peakHeld = 0, resetHeld = 0;

long long Usable(void *block)
{
    return static_cast<long long>(malloc_usable_size(block));
}

void Grew(long long usable, long long blocks)
{
    live.usable += usable;
    live.blocks += blocks;
    peakHeld = std::max(peakHeld, live.Held());
}

} // namespace

extern "C" void *__wrap_malloc(size_t size)
{
    void *block = __real_malloc(size);
    if (counting && block != nullptr)
        Grew(Usable(block), 1);
    return block;
}

extern "C" void *__wrap_realloc(void *block, size_t size)
{
    if (!counting)
        return __real_realloc(block, size);
    // The old block's size is read before the call, because after a move that block is gone;
    // growing usable 24 to 40 adds 16 and no block.
    long long old = block != nullptr ? Usable(block) : 0;
    void *grown = __real_realloc(block, size);
    if (grown != nullptr)
        Grew(Usable(grown) - old, block == nullptr ? 1 : 0);
    else if (block != nullptr && size == 0)
        Grew(-old, -1);
    return grown;
}

extern "C" void __wrap_free(void *block)
{
    if (counting && block != nullptr)
        Grew(-Usable(block), -1);
    __real_free(block);
}

void *operator new(size_t size)
{
    // Zero-byte requests ask for one byte, so each new still gets its own non-null block.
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

void CountHeap(bool on)
{
    counting = on;
}

HeapNow CountedHeap()
{
    return live;
}

void ResetHeapPeak()
{
    // Both are set to the current hold, so HeapPeak reads 0 until the counted blocks grow past it.
    resetHeld = peakHeld = live.Held();
}

long long HeapPeak()
{
    return peakHeld - resetHeld;
}

long long MallinfoInUse()
{
    struct mallinfo2 info = mallinfo2();
    // Bytes in use from the arenas plus the bytes in blocks served by mmap.
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

} // namespace bench
