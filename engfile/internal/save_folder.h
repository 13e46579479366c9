// The folder a save works in, held open for the whole save: while it is held,
// every name under it reaches that very folder (Windows lets no one move or
// remove a folder so held; the layer resolves such names from the held
// handle), so that no swap of a folder on the way can send a step elsewhere.
#pragma once

#include "windows_api.h"

namespace engsave {

// The folder part of path (up to its last separator, kept for a root such as
// "/" or "C:\"), or "." for a bare name; false when it does not fit MAX_PATH.
bool FolderPart(const char *path, char *folder);

// Opens and holds the folder that holds path, not sharing its deletion.
// flags: 0 (links followed) or FILE_FLAG_OPEN_REPARSE_POINT (none followed).
// INVALID_HANDLE_VALUE with the last error when it cannot be opened.
HANDLE HoldFolderOf(const char *path, DWORD flags);

} // namespace engsave
