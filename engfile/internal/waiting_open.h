// Opening a file that another of our programs may hold: a sharing violation
// (a save in progress) is waited out for a moment before it counts.
#pragma once

#include "windows_api.h"

// CreateFileA without security attributes or template, retried while it
// fails with ERROR_SHARING_VIOLATION, for up to about five seconds.
HANDLE CreateFileWaiting(const char *path, DWORD access, DWORD share, DWORD creation, DWORD flags);
