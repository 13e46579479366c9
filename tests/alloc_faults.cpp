/*
 * Wrapped malloc and realloc count every call in calls and, when the countdown set by
 * FailAllocation reaches zero, return null once and set fired; ClearAllocationFaults resets all
 * three.
 */
#include "alloc_faults.h"

#include <cstddef>

extern "C" void *__real_malloc(size_t size);
extern "C" void *__real_realloc(void *block, size_t size);

namespace {

int countdown = 0; // 0: no failure pending
int calls = 0;
bool fired = false;

bool FailNow()
{
    ++calls;
    // Only a positive countdown ticks, so FailAllocation(2) fails the second call and later calls
    // succeed again.
    if (countdown > 0 && --countdown == 0) {
        fired = true;
        return true;
    }
    return false;
}

} // namespace

extern "C" void *__wrap_malloc(size_t size)
{
    return FailNow() ? nullptr : __real_malloc(size);
}

extern "C" void *__wrap_realloc(void *block, size_t size)
{
    return FailNow() ? nullptr : __real_realloc(block, size);
}

namespace allocfaults {

void FailAllocation(int nth)
{
    countdown = nth > 0 ? nth : 0;
    fired = false;
}

void ClearAllocationFaults()
{
    countdown = 0;
    calls = 0;
    fired = false;
}

int AllocationCalls()
{
    return calls;
}

bool AllocationFaultFired()
{
    return fired;
}

} // namespace allocfaults
