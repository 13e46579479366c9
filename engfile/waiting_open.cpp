// CreateFileWaiting: an open that retries for about five seconds while another
// program holds the file without sharing it.
#include "waiting_open.h"

namespace {

const DWORD kStepMs = 10;
const int kSteps = 500;

} // namespace

HANDLE CreateFileWaiting(const char *path, DWORD access, DWORD share, DWORD creation, DWORD flags)
{
    for (int step = 0;; ++step) {
        HANDLE file = CreateFileA(path, access, share, nullptr, creation, flags, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || step == kSteps)
            return file;
        Sleep(kStepMs);
    }
}
