// The test hook of the file functions (file_faults.h): makes a chosen call
// fail or end the process, and counts calls. Linked into
// winlayer_files_faults only; winlayer_files has file_no_hook.cpp instead.
#include <csignal>

#include "files_common.h"

using layer::FileOp;
using layer::KillPoint;
using layer::files::Outcome;

namespace {

struct Fault {
    int countdown; // 0: none pending
    bool shortTransfer;
};

Fault gFaults[layer::kFileOpCount];
int gCalls[layer::kFileOpCount];
int gAllCalls = 0;
int gKillCountdown = 0;  // 0: none pending
KillPoint gKillPoint;    // where the call gKillCountdown reaches dies
bool gKillAtEnd = false; // the present call dies once done, or WriteFile midway

} // namespace

namespace layer::files {

Outcome NextCall(FileOp op)
{
    ++gAllCalls;
    if (gKillCountdown > 0 && --gKillCountdown == 0) {
        if (gKillPoint == KillPoint::Before)
            raise(SIGKILL);
        gKillAtEnd = true;
    }
    int i = static_cast<int>(op);
    ++gCalls[i];
    Fault &fault = gFaults[i];
    if (fault.countdown > 0 && --fault.countdown == 0)
        return fault.shortTransfer ? Outcome::Short : Outcome::Fail;
    return Outcome::Normal;
}

// Whether the present call is to die midway: only WriteFile asks.
bool KillMidway()
{
    return gKillAtEnd && gKillPoint == KillPoint::Midway;
}

void EndOfCall()
{
    if (gKillAtEnd)
        raise(SIGKILL);
}

} // namespace layer::files

namespace layer {

void FailFileOp(FileOp op, int nth, bool shortTransfer)
{
    gFaults[static_cast<int>(op)] = Fault{nth > 0 ? nth : 0, shortTransfer};
}

void ClearFileFaults()
{
    for (int i = 0; i < layer::kFileOpCount; ++i) {
        gFaults[i] = Fault{0, false};
        gCalls[i] = 0;
    }
    gAllCalls = 0;
    gKillCountdown = 0;
    gKillAtEnd = false;
}

void KillAtFileCall(int nth, KillPoint point)
{
    gKillCountdown = nth > 0 ? nth : 0;
    gKillPoint = point;
}

int FileCallsSoFar()
{
    return gAllCalls;
}

int FileOpCalls(FileOp op)
{
    return gCalls[static_cast<int>(op)];
}

int OpenFileHandles()
{
    return files::OpenFileRecords() + files::OpenFindRecords();
}

} // namespace layer
