// The way that keeps a file's identity whatever it is: the new image written
// over the open file itself. A flushed recovery copy of the old bytes stands
// whole under its name, its folder synced, before the first byte of the file
// is overwritten, so that a crash half-way costs nothing and a Load through
// any name of the file finds the copy. It is taken only where a replace
// cannot keep the file or cannot be made.
#include <cstdlib>

#include "file_image.h"
#include "file_identity.h"
#include "save_steps.h"

namespace engsave {

namespace {

NoCopyBecause lastWhy = NoCopyBecause::CannotWrite;

// The file becomes exactly these bytes, flushed to the disk.
bool Overwrite(HANDLE file, const unsigned char *bytes, DWORD size)
{
    DWORD written = 0;
    return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && WriteFile(file, bytes, size, &written, nullptr) &&
           written == size && SetEndOfFile(file) && FlushFileBuffers(file);
}

NoCopyBecause BecauseOf(DWORD error)
{
    if (IsDiskFull(error))
        return NoCopyBecause::NoRoom;
    return error == ERROR_FILENAME_EXCED_RANGE ? NoCopyBecause::PathTooLong : NoCopyBecause::CannotWrite;
}

// Writes the copy under a temporary name beside name, flushes it and gives it
// its copy's name; false, with *why, when it cannot be made there.
bool CopyBeside(const char *name, HANDLE target, const unsigned char *old, DWORD oldSize, const char *stamp,
                char *copyName, NoCopyBecause *why)
{
    char tempName[MAX_PATH];
    HANDLE temp = CreateSideFile(name, target, FILE_FLAG_OPEN_REPARSE_POINT, tempName);
    bool made = temp != INVALID_HANDLE_VALUE;
    if (made && !WriteFlushClose(temp, old, oldSize)) {
        DWORD error = GetLastError();
        DeleteFileA(tempName);
        SetLastError(error);
        made = false;
    }
    made = made && PublishSideFile(tempName, SideFile::Recovery, name, stamp, copyName);
    if (!made)
        *why = BecauseOf(GetLastError());
    return made;
}

// Where the copy went: its path, and the state folder while it is held.
struct Copy {
    char name[MAX_PATH];
    char stateFolder[MAX_PATH];
    HANDLE state = INVALID_HANDLE_VALUE;
};

// Writes and flushes a copy of the old bytes where a Load of the file will
// find it. A file with one name keeps it beside itself, else in the state
// folder under a name made of its path; a file with other names, or whose
// path is not known, in the state folder under the file's identity, which
// every name of the file leads to. False with the reason in lastWhy.
bool MakeRecoveryCopy(const char *finalPath, bool copyBeside, HANDLE target, const unsigned char *old, DWORD oldSize,
                      const char *stamp, Copy &copy)
{
    BY_HANDLE_FILE_INFORMATION info;
    FileIdentity identity;
    const bool oneName = finalPath != nullptr && GetFileInformationByHandle(target, &info) && info.nNumberOfLinks == 1;
    NoCopyBecause besideWhy = NoCopyBecause::CannotWrite;
    if (oneName && copyBeside && CopyBeside(finalPath, target, old, oldSize, stamp, copy.name, &besideWhy))
        return true;
    NoCopyBecause stateWhy = NoCopyBecause::PathTooLong;
    char base[MAX_PATH];
    copy.state = HoldStateFolder(copy.stateFolder, true, &stateWhy);
    bool named = false;
    if (copy.state == INVALID_HANDLE_VALUE)
        named = false;
    else if (oneName)
        named = StateCopyBase(copy.stateFolder, finalPath, base);
    else if (!IdentityOf(target, &identity))
        stateWhy = NoCopyBecause::CannotWrite;
    else
        named = StateIdentityBase(copy.stateFolder, IdentityKey(identity), base);
    if (named) {
        RemoveLeftovers(base);
        if (CopyBeside(base, target, old, oldSize, stamp, copy.name, &stateWhy))
            return true;
    }
    lastWhy = besideWhy == NoCopyBecause::NoRoom ? besideWhy : stateWhy;
    return false;
}

// The copy goes once the file holds whole bytes again. Where the folder lets
// no file be removed, it stays as it is, whole.
void RemoveCopy(const Copy &copy)
{
    DeleteFileA(copy.name);
}

} // namespace

SaveResult WriteInPlace(HANDLE target, const char *finalPath, bool copyBeside, const unsigned char *image, DWORD size)
{
    DWORD oldSize = 0;
    if (!SizeBelow4GiB(target, &oldSize)) {
        CloseHandle(target);
        return SaveResult::WriteFailed;
    }
    unsigned char *old = static_cast<unsigned char *>(malloc(oldSize > 0 ? oldSize : 1));
    if (old == nullptr) {
        CloseHandle(target);
        return SaveResult::NoMemory;
    }
    char stamp[17];
    StampNow(stamp);
    Copy copy;
    SaveResult result = SaveResult::WriteFailed;
    if (SetFilePointer(target, 0, nullptr, FILE_BEGIN) != 0 || !ReadExactly(target, old, oldSize)) {
        result = SaveResult::WriteFailed;
    } else if (!MakeRecoveryCopy(finalPath, copyBeside, target, old, oldSize, stamp, copy)) {
        result = SaveResult::NoRecoveryCopy; // the file is not touched without a copy to go back to
    } else if (Overwrite(target, image, size)) {
        result = SaveResult::Saved;
        RemoveCopy(copy);
    } else if (Overwrite(target, old, oldSize)) {
        RemoveCopy(copy); // the old bytes are back; the copy is no longer needed
    }
    free(old);
    if (copy.state != INVALID_HANDLE_VALUE)
        CloseHandle(copy.state);
    // Once the bytes are flushed, a failing close takes nothing back.
    CloseHandle(target);
    return result;
}

} // namespace engsave

NoCopyBecause WhyNoRecoveryCopy()
{
    return engsave::lastWhy;
}
