// Who a file belongs to, where the Windows interfaces give no plain answer:
// the save asks before it removes a leftover or trusts its state folder.
#pragma once

#include "win_types.h"

namespace layer {

// Whether the file or folder open as `handle` belongs to the user this
// process runs as.
bool OwnedByUser(HANDLE handle);

// Whether it belongs to the superuser.
bool OwnedBySuperuser(HANDLE handle);

// Whether the folder open as `handle` belongs to the user and no one else
// may add or remove a file in it.
bool PrivateToUser(HANDLE handle);

// Makes a folder that only its owner may enter or change (0700, whatever the
// umask); otherwise as CreateDirectoryA.
BOOL CreatePrivateDirectoryA(LPCSTR pathName);

} // namespace layer
