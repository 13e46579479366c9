// The way that keeps a file's identity whatever it is: the new image written
// over the open file itself. A flushed recovery copy of the old bytes stands
// while the file is being overwritten, so that a crash half-way costs
// nothing; it is taken only where a replace cannot keep the file or cannot
// be made.
#include <cstdlib>

#include "file_image.h"
#include "save_steps.h"

namespace engsave {

namespace {

// The file becomes exactly these bytes, flushed to the disk.
bool Overwrite(HANDLE file, const unsigned char *bytes, DWORD size)
{
    DWORD written = 0;
    return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && WriteFile(file, bytes, size, &written, nullptr) &&
           written == size && SetEndOfFile(file) && FlushFileBuffers(file);
}

// Writes the recovery copy beside name; false when it cannot be made there.
bool CopyBeside(const char *name, HANDLE target, const unsigned char *old, DWORD oldSize, char *copyName)
{
    HANDLE copy = CreateSideFile(SideFile::Recovery, name, target, FILE_FLAG_OPEN_REPARSE_POINT, copyName);
    if (copy == INVALID_HANDLE_VALUE)
        return false;
    if (WriteFlushClose(copy, old, oldSize))
        return true;
    RemoveSideFile(copyName);
    return false;
}

// Writes and flushes a copy of the old bytes where the user can write one:
// beside the file, else in the state folder under a name that says whose it
// is. The copy's path is left in copyName, and the state folder, when the
// copy is there, stays held in *stateFolder until the copy is removed.
bool MakeRecoveryCopy(const char *finalPath, bool copyBeside, HANDLE target, const unsigned char *old, DWORD oldSize,
                      char *copyName, HANDLE *stateFolder)
{
    *stateFolder = INVALID_HANDLE_VALUE;
    if (finalPath == nullptr)
        return false; // no name would say whose copy it is
    if (copyBeside && CopyBeside(finalPath, target, old, oldSize, copyName))
        return true;
    char folder[MAX_PATH], base[MAX_PATH];
    HANDLE held = HoldStateFolder(folder, true);
    if (held == INVALID_HANDLE_VALUE)
        return false;
    if (StateCopyBase(folder, finalPath, base) && CopyBeside(base, target, old, oldSize, copyName)) {
        *stateFolder = held;
        return true;
    }
    CloseHandle(held);
    return false;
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
    char copyName[MAX_PATH];
    HANDLE stateFolder = INVALID_HANDLE_VALUE;
    SaveResult result = SaveResult::WriteFailed;
    if (SetFilePointer(target, 0, nullptr, FILE_BEGIN) != 0 || !ReadExactly(target, old, oldSize)) {
        result = SaveResult::WriteFailed;
    } else if (!MakeRecoveryCopy(finalPath, copyBeside, target, old, oldSize, copyName, &stateFolder)) {
        result = SaveResult::NoRecoveryCopy; // the file is not touched without a copy to go back to
    } else if (Overwrite(target, image, size)) {
        result = SaveResult::Saved;
        RemoveSideFile(copyName);
    } else if (Overwrite(target, old, oldSize)) {
        RemoveSideFile(copyName); // the old bytes are back; the copy is no longer needed
    }
    free(old);
    if (stateFolder != INVALID_HANDLE_VALUE)
        CloseHandle(stateFolder);
    // Once the bytes are flushed, a failing close takes nothing back.
    CloseHandle(target);
    return result;
}

} // namespace engsave
