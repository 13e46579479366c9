// The shipped library's side of the file functions' test hook: no call is
// failed or counted.
#include "files_common.h"

namespace layer::files {

Outcome NextCall(FileOp)
{
    return Outcome::Normal;
}

bool KillMidway()
{
    return false;
}

void EndOfCall() {}

} // namespace layer::files
