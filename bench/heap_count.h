// The heap the table's code uses, counted: every block made by malloc,
// realloc or new while counting is on, with glibc's own figure beside it.
// A program that includes this links heap_count.cpp with
// -Wl,--wrap=malloc,--wrap=realloc,--wrap=free.
#pragma once

#include <cstddef>

namespace bench {

// glibc puts one size word before each block in use.
constexpr long long kBlockHeader = sizeof(size_t);

// The live counted blocks: malloc_usable_size of each, and how many.
struct HeapNow {
    long long usable = 0, blocks = 0;
    long long Held() const { return usable + kBlockHeader * blocks; } // with their size words
};

// Off while timing, so that the figures and their baselines run plain.
void CountHeap(bool on);
HeapNow CountedHeap();

// The most the counted blocks held at once, size words included, above what
// they held at the last ResetHeapPeak.
void ResetHeapPeak();
long long HeapPeak();

// glibc's figure of the bytes in use (mallinfo2), counted or not.
long long MallinfoInUse();

} // namespace bench
