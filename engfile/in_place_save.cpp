// The way that keeps a file's identity whatever it is: the new image written
// over the open file itself. Not safe against a crash half-way, so it is taken
// only where a replace cannot keep the file or cannot be made.
#include <cstdlib>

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

} // namespace

SaveResult WriteInPlace(HANDLE target, const unsigned char *image, DWORD size)
{
    DWORD sizeHigh = 0;
    DWORD oldSize = GetFileSize(target, &sizeHigh);
    if (oldSize == INVALID_FILE_SIZE || sizeHigh != 0) {
        CloseHandle(target);
        return SaveResult::WriteFailed;
    }
    unsigned char *old = static_cast<unsigned char *>(malloc(oldSize > 0 ? oldSize : 1));
    if (old == nullptr) {
        CloseHandle(target);
        return SaveResult::NoMemory;
    }
    DWORD got = 0;
    SaveResult result = SaveResult::WriteFailed;
    if (SetFilePointer(target, 0, nullptr, FILE_BEGIN) == 0 && ReadFile(target, old, oldSize, &got, nullptr) &&
        got == oldSize) {
        if (Overwrite(target, image, size))
            result = SaveResult::Saved;
        else
            Overwrite(target, old, oldSize); // the old bytes back; nothing more can be done if this fails too
    }
    free(old);
    // Once the bytes are flushed, a failing close takes nothing back.
    CloseHandle(target);
    return result;
}

} // namespace engsave
