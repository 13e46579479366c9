// The ways SaveEngFile puts a finished file image on disk. Each takes the
// image whole and reports what became of the file; on Saved or NotDurable,
// *written (when not null) is the identity of the file now at the place.
#pragma once

#include <string>
#include <vector>

#include "eng_file.h"
#include "file_identity.h"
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
                                 FileIdentity *written);

// Writes the image over the open target from its first byte, after a flushed
// recovery copy of the old bytes beside finalPath (or, for a file with other
// names, where none can be made or removed there, or finalPath is null, in
// the user's state folder); the old bytes go back if any step fails. Closes
// `target`.
SaveResult WriteInPlace(HANDLE target, const char *finalPath, bool copyBeside, const unsigned char *image, DWORD size);

// How CreateNewFile treats links: the folders on the way followed, nothing
// at the path replaced; or a path Load resolved, on which no link is
// followed and a link standing at the path itself is replaced.
enum class NewFileAt { GivenPath, LoadedPlace };

// Creates path through a temporary file beside it; the move never goes over
// anything that appeared meanwhile, but for a link at a LoadedPlace.
SaveResult CreateNewFile(const char *path, NewFileAt at, const unsigned char *image, DWORD size, FileIdentity *written);

// Our own files beside a file (or, in the state folder, beside a name that
// says whose they are): a save's temporary file, name.~HEX.tmp, and a
// recovery copy of an in-place save, name.~STAMP-HEX.recovery. HEX is 12
// random hex digits, STAMP the UTC time of the save (20261213T171502Z).
// Copies that earlier versions made, name.~HEX.recovery, carry no stamp.
enum class SideFile { Temporary, Recovery };

// Creates a new temporary file beside name, private to its creator; a name
// that exists is never touched. flags: 0, or FILE_FLAG_OPEN_REPARSE_POINT
// when name has no links on its way that may be followed. Its name is left
// in sideName (MAX_PATH bytes). On INVALID_HANDLE_VALUE, GetLastError says
// why (ERROR_FILENAME_EXCED_RANGE when the name does not fit MAX_PATH).
HANDLE CreateSideFile(const char *name, HANDLE templateFile, DWORD flags, char *sideName);

// Gives the written and flushed temporary file tempName its name as a file
// of that kind beside name, stamped with `stamp`, never over a name that
// exists, and syncs the folder, so that the file stands whole under that
// name or not at all. The name is left in sideName. False, with the
// temporary file removed, when that cannot be done.
bool PublishSideFile(const char *tempName, SideFile kind, const char *name, const char *stamp, char *sideName);

// The stamp of the present moment, as PublishSideFile takes it (17 bytes).
void StampNow(char *stamp);

// A file of that kind found beside a name: its path, its stamp ("" when its
// name carries none) and whether it is a plain file (no folder, no link).
struct FoundSideFile {
    std::string path, stamp;
    bool plain;
};

// Whether entry (a name in a folder) is one that a file of that kind takes
// beside base (a file's own name in that folder); its stamp goes to *stamp.
bool IsSideName(const char *entry, const char *base, SideFile kind, std::string *stamp);

// The files of that kind beside name (a path), whatever they are.
std::vector<FoundSideFile> SideFilesOf(const char *name, SideFile kind);

// Opens the file at name for reading, no link followed, with that sharing,
// when it is a regular file; its information goes to *info.
// INVALID_HANDLE_VALUE for anything else.
HANDLE OpenPlainFile(const char *name, DWORD share, BY_HANDLE_FILE_INFORMATION *info);

// Removes the temporary files that interrupted saves of the file at name
// left beside it: regular files of the user's, named exactly as
// CreateSideFile names them, and nothing else; never a recovery copy. Called
// while the file is held open for writing, so that no other save of ours is
// at work on it, or right after a new file was made.
void RemoveLeftovers(const char *name);

// Whether the error says that the disk or the user's quota is full.
bool IsDiskFull(DWORD error);

// Holds the user's state folder (Linux: $XDG_STATE_HOME/Lexivane, Windows:
// %LOCALAPPDATA%\Lexivane), made private when missing and `make` allows, and
// gives its path in folder. Only a real folder of the user's that no one else
// can write will do: INVALID_HANDLE_VALUE otherwise, or when there is none,
// with the reason in *why.
HANDLE HoldStateFolder(char *folder, bool make, NoCopyBecause *why);

// The name that files of a file at finalPath take in the state folder: the
// folder, then finalPath with '%', '/', '\' and ':' written as %25, %2F,
// %5C and %3A, so that no two paths share it. Where the whole would not fit
// a name, its end, after a hash of the whole. False when not even the folder
// leaves room.
bool StateCopyBase(const char *folder, const char *finalPath, char *base);

// The name that copies of the file with that identity take in the state
// folder, whatever name the file was saved through. False when it does not
// fit.
bool StateIdentityBase(const char *folder, const std::string &identityKey, char *base);

// Removes a file of ours; where the folder lets no file be removed (it only
// grows), empties it instead, so that no copy of the bytes stays. True when
// it is gone.
bool RemoveSideFile(const char *sideName);

// Writes the bytes, flushes and closes the file; false when any step fails.
// The file is closed either way.
bool WriteFlushClose(HANDLE file, const unsigned char *bytes, DWORD size);

} // namespace engsave
