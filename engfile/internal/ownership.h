// Who a file belongs to, asked where the Windows interfaces the save uses
// give no answer: before a leftover is removed, and of the state folder.
#pragma once

#include "windows_api.h"

namespace engsave {

// Whether the file open as `file` belongs to the user running the program.
bool OwnedByMe(HANDLE file);

// The same, or it belongs to the superuser, whose saves may leave a copy of
// the user's file too.
bool OwnedByMeOrSuperuser(HANDLE file);

// Whether the folder open as `folder` is a real folder (not a link) that
// belongs to the user and in which no one else may add or remove files.
bool IsPrivateFolder(HANDLE folder);

// Makes a folder only the user may use; true when it was made or a folder
// of that name is there already.
bool MakePrivateFolder(const char *path);

} // namespace engsave
