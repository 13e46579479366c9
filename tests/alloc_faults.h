// Allocation faults for tests. The test program is linked with
// -Wl,--wrap=malloc,--wrap=realloc, so the malloc and realloc calls of the
// code linked into it (not those inside shared libraries) pass through here.
#pragma once

namespace allocfaults {

// The nth malloc or realloc call from now (1 = the next one) returns null,
// once.
void FailAllocation(int nth);

// Drops a pending failure and sets the count to zero.
void ClearAllocationFaults();

// malloc and realloc calls since the last ClearAllocationFaults.
int AllocationCalls();

// Whether the failure asked for by the last FailAllocation has happened.
bool AllocationFaultFired();

} // namespace allocfaults
