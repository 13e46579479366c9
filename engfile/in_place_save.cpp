// The way that keeps a file's identity whatever it is: the new image written
// over the open file itself. A flushed recovery copy of the old bytes stands
// while the file is being overwritten, so that a crash half-way costs
// nothing; it is taken only where a replace cannot keep the file or cannot
// be made.
#include <cstdlib>
#include <cstring>

#include "file_image.h"
#include "save_steps.h"

namespace engsave {

namespace {

const char kStateFolder[] = "Lexivane";

// The file becomes exactly these bytes, flushed to the disk.
bool Overwrite(HANDLE file, const unsigned char *bytes, DWORD size)
{
    DWORD written = 0;
    return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && WriteFile(file, bytes, size, &written, nullptr) &&
           written == size && SetEndOfFile(file) && FlushFileBuffers(file);
}

// Writes the recovery copy beside name; false when it cannot be made there.
bool CopyBeside(const char *name, DWORD flags, HANDLE target, const unsigned char *old, DWORD oldSize, char *copyName)
{
    HANDLE copy = CreateSideFile(SideFile::Recovery, name, target, flags, copyName);
    if (copy == INVALID_HANDLE_VALUE)
        return false;
    if (WriteFlushClose(copy, old, oldSize))
        return true;
    RemoveSideFile(copyName);
    return false;
}

bool MakeFolder(const char *folder)
{
    return CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Makes the folder and every folder on its way that is missing.
bool MakeFolders(char *folder, char separator)
{
    for (char *at = strchr(folder + 1, separator); at != nullptr; at = strchr(at + 1, separator)) {
        *at = '\0';
        bool made = at[-1] == ':' || MakeFolder(folder); // no drive of its own ("C:")
        *at = separator;
        if (!made)
            return false;
    }
    return MakeFolder(folder);
}

// The user's own folder for our state, made when missing, with the
// separator it uses put in *separator; false when there is none.
bool StateFolder(char *folder, char *separator)
{
    DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - sizeof kStateFolder - 1)
        return false;
    *separator = strchr(folder, '\\') != nullptr ? '\\' : '/';
    folder[length] = *separator;
    strcpy(folder + length + 1, kStateFolder);
    return MakeFolders(folder, *separator);
}

// Writes and flushes a copy of the old bytes where the user can write one:
// beside the file, else in the state folder under the file's own name. The
// copy's path is left in copyName.
bool MakeRecoveryCopy(const char *finalPath, bool copyBeside, HANDLE target, const unsigned char *old, DWORD oldSize,
                      char *copyName)
{
    if (finalPath != nullptr && copyBeside &&
        CopyBeside(finalPath, FILE_FLAG_OPEN_REPARSE_POINT, target, old, oldSize, copyName))
        return true;
    char name[MAX_PATH];
    char separator;
    if (!StateFolder(name, &separator))
        return false;
    const char *base = "file";
    if (finalPath != nullptr) {
        const char *slash = strrchr(finalPath, separator);
        base = slash != nullptr ? slash + 1 : finalPath;
    }
    size_t length = strlen(name);
    if (length + 1 + strlen(base) >= MAX_PATH)
        return false;
    name[length] = separator;
    strcpy(name + length + 1, base);
    return CopyBeside(name, 0, target, old, oldSize, copyName);
}

} // namespace

SaveResult WriteInPlace(HANDLE target, const char *finalPath, bool copyBeside, const unsigned char *image, DWORD size)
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
    char copyName[MAX_PATH];
    SaveResult result = SaveResult::WriteFailed;
    if (SetFilePointer(target, 0, nullptr, FILE_BEGIN) != 0 || !ReadExactly(target, old, oldSize)) {
        result = SaveResult::WriteFailed;
    } else if (!MakeRecoveryCopy(finalPath, copyBeside, target, old, oldSize, copyName)) {
        result = SaveResult::CreateFailed; // the file is not touched without a copy to go back to
    } else if (Overwrite(target, image, size)) {
        result = SaveResult::Saved;
        RemoveSideFile(copyName);
    } else if (Overwrite(target, old, oldSize)) {
        RemoveSideFile(copyName); // the old bytes are back; the copy is no longer needed
    }
    free(old);
    // Once the bytes are flushed, a failing close takes nothing back.
    CloseHandle(target);
    return result;
}

} // namespace engsave
