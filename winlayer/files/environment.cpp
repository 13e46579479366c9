// Sleep and the environment's variables.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "codepage.h"
#include "files_common.h"
#include "retry.h"
#include "win_functions.h"

using namespace layer::files;

// Sleeps the whole time, over interruptions by signals.
void Sleep(DWORD milliseconds)
{
    struct timespec left = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    layer::RetryInterrupted([&] { return nanosleep(&left, &left); });
}

namespace {

// The user's state folder, where Windows has the local application data:
// $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state.
bool StateFolder(std::string *folder)
{
    const char *state = getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        *folder = state;
        return true;
    }
    const char *home = getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return false;
    *folder = std::string(home) + "/.local/state";
    return true;
}

} // namespace

// Names and values are UTF-8 in the environment, ANSI here.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    if (name == nullptr || (buffer == nullptr && size > 0)) {
        Failed(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char *found = getenv(SystemName(name).c_str());
    std::string value;
    if (found != nullptr) {
        value = found;
    } else if (strcmp(name, "LOCALAPPDATA") != 0 || !StateFolder(&value)) {
        Failed(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::string ansi = ProgramName(value);
    if (ansi.size() >= size)
        return static_cast<DWORD>(ansi.size() + 1);
    memcpy(buffer, ansi.c_str(), ansi.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(ansi.size());
}
