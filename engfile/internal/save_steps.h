// The ways SaveEngFile puts a finished file image on disk. Each takes the
// image whole and reports what became of the file; on Saved or NotDurable,
// *written (when not null) is the identity of the file now at the place.
#pragma once

#include <string>
#include <vector>

#include "eng_file.h"
#include "windows_api.h"

namespace engsave {

// Opens path for reading and writing, waiting out a save in progress, and
// keeps it open only when it is a regular file. flags is 0 (every link
// followed) or FILE_FLAG_OPEN_REPARSE_POINT (no link followed). On
// INVALID_HANDLE_VALUE, GetLastError says why: the open's own error, or
// ERROR_ACCESS_DENIED for a file that is not regular (a FIFO, a device),
// which is left untouched.
HANDLE OpenRegularFile(const char *path, DWORD flags);

// Writes the image into a new temporary file beside finalPath (the path of
// `target`, an open regular file with one name, whose information *written
// holds on the way in) and puts it in the target's place. Closes `target` in
// every case. When no temporary file can be made here or the replace is
// refused, it writes in place instead, so the file keeps its identity either
// way.
SaveResult ReplaceOrWriteInPlace(HANDLE target, const char *finalPath, const unsigned char *image, DWORD size,
                                 BY_HANDLE_FILE_INFORMATION *written);

// Writes the image over the open target from its first byte, after a flushed
// recovery copy of the old bytes beside finalPath (or, where none can be made
// or removed there, or finalPath is null, in the user's state folder); the
// old bytes go back if any step fails. Closes `target`.
SaveResult WriteInPlace(HANDLE target, const char *finalPath, bool copyBeside, const unsigned char *image, DWORD size);

// How CreateNewFile treats links: the folders on the way followed, nothing
// at the path replaced; or a path Load resolved, on which no link is
// followed and a link standing at the path itself is replaced.
enum class NewFileAt { GivenPath, LoadedPlace };

// Creates path through a temporary file beside it; the move never goes over
// anything that appeared meanwhile, but for a link at a LoadedPlace.
SaveResult CreateNewFile(const char *path, NewFileAt at, const unsigned char *image, DWORD size,
                         BY_HANDLE_FILE_INFORMATION *written);

// The kinds of our own files beside a file: a temporary file of a save, and
// a recovery copy of an in-place save.
enum class SideFile { Temporary, Recovery };

// Creates a new file of that kind beside name (name + ".~" + 12 random hex
// digits + ".tmp" or ".recovery"), private to its creator; a name that
// exists is never touched. flags: 0, or FILE_FLAG_OPEN_REPARSE_POINT when name
// has no links on its way that may be followed. Its name is left in sideName
// (MAX_PATH bytes). On
// INVALID_HANDLE_VALUE, GetLastError says why (ERROR_FILENAME_EXCED_RANGE
// when the name does not fit MAX_PATH).
HANDLE CreateSideFile(SideFile kind, const char *name, HANDLE templateFile, DWORD flags, char *sideName);

// Whether entry (a name in a folder) is one that CreateSideFile gives to a
// file of that kind for base (a file's own name in that folder).
bool IsSideName(const char *entry, const char *base, SideFile kind);

// The paths of the files of that kind beside name (a path) that
// CreateSideFile could have made: plain files named exactly so.
std::vector<std::string> SideFilesOf(const char *name, SideFile kind);

// Removes the temporary files that interrupted saves of the file at name
// left beside it: regular files of the user's, named exactly as
// CreateSideFile names them, and nothing else; never a recovery copy. Called
// while the file is held open for writing, so that no other save of ours is
// at work on it, or right after a new file was made.
void RemoveLeftovers(const char *name);

// Holds the user's state folder (Linux: $XDG_STATE_HOME/Lexivane, Windows:
// %LOCALAPPDATA%\Lexivane), made private when missing and `make` allows, and
// gives its path in folder. Only a real folder of the user's that no one else
// can write will do: INVALID_HANDLE_VALUE otherwise, or when there is none.
HANDLE HoldStateFolder(char *folder, bool make);

// The name that recovery copies of the file at finalPath take in the state
// folder: the folder, then finalPath with each separator and ':' written as
// '%', so that the name says whose copy it is (only its end, where the whole
// would not fit). False when not even the folder leaves room.
bool StateCopyBase(const char *folder, const char *finalPath, char *base);

// Removes a file of ours; where the folder lets no file be removed (it only
// grows), empties it instead, so that no copy of the bytes stays. True when
// it is gone.
bool RemoveSideFile(const char *sideName);

// Writes the bytes, flushes and closes the file; false when any step fails.
// The file is closed either way.
bool WriteFlushClose(HANDLE file, const unsigned char *bytes, DWORD size);

} // namespace engsave
