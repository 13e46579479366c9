// The metadata ReplaceFileA carries from the replaced file to its replacement.
#pragma once

namespace layer {

// Gives the file open as `to` what the file open as `from` has: its owner and
// group, its extended attributes (ACL, security labels and user ones alike;
// any `to` has that `from` lacks are removed), its inode flags that say how
// it is kept (no-dump, no-atime, compression and the like), and then its mode
// bits, last,
// since a change of owner drops setuid and setgid, and an ACL brings its own
// mask. 0, or -1 with errno when any of it cannot be given.
int CopyMetadata(int from, int to);

} // namespace layer
