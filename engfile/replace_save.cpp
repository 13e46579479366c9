// The crash-safe way: a temporary file beside the target, written, flushed
// and closed, then put in the target's place.
#include <cstring>

#include "save_steps.h"

namespace engsave {

namespace {

// The temporary file is the name + ".~" + a number below kTempTries + ".tmp".
const int kTempTries = 100;
const char kTempLead[] = ".~";
const char kTempTail[] = ".tmp";

// Creates a new temporary file beside name, with the template's owner, group
// and mode when there is one. A name that is taken, by a leftover or by a
// link that leads nowhere, is skipped and left alone: the create's own
// "exists" answer decides. The file's name is left in tempName.
HANDLE CreateTempFile(char *tempName, const char *name, HANDLE templateFile)
{
    for (int number = 0; number < kTempTries; ++number) {
        if (!TempName(tempName, name, number)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file = CreateFileA(tempName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, templateFile);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Writes the image, flushes and closes the file; false when any step fails.
// The file is closed either way.
bool WriteFlushClose(HANDLE file, const unsigned char *image, DWORD size)
{
    DWORD written = 0;
    bool ok = WriteFile(file, image, size, &written, nullptr) && written == size;
    ok = ok && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

bool Exists(const char *name)
{
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

// Whether the error of a temporary file that could not be made says that no
// such file can be made here (a directory the user cannot write, an owner or
// group the new file cannot get, no room for the name, every name taken, no
// room on the disk), so that writing in place is the one way left.
bool NoTempFileHere(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DISK_FULL:
        return true;
    default:
        return false;
    }
}

// Whether a failed replace that left both files in place was refused for the
// target's sake, so that writing into the target may still work.
bool ReplaceRefused(DWORD error)
{
    return error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

} // namespace

HANDLE OpenRegularFile(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) == FILE_TYPE_DISK)
        return file;
    CloseHandle(file);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
}

bool TempName(char *out, const char *name, int number)
{
    char digits[4];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < sizeof digits);
    size_t nameLength = strlen(name);
    size_t length = nameLength + (sizeof kTempLead - 1) + count + (sizeof kTempTail - 1);
    if (length >= MAX_PATH)
        return false;
    memcpy(out, name, nameLength);
    out += nameLength;
    memcpy(out, kTempLead, sizeof kTempLead - 1);
    out += sizeof kTempLead - 1;
    while (count > 0)
        *out++ = digits[--count];
    memcpy(out, kTempTail, sizeof kTempTail);
    return true;
}

SaveResult ReplaceOrWriteInPlace(HANDLE target, const char *finalPath, const unsigned char *image, DWORD size)
{
    char tempName[MAX_PATH];
    HANDLE temp = CreateTempFile(tempName, finalPath, target);
    if (temp == INVALID_HANDLE_VALUE) {
        if (NoTempFileHere(GetLastError()))
            return WriteInPlace(target, image, size);
        CloseHandle(target);
        return SaveResult::CreateFailed;
    }
    if (!WriteFlushClose(temp, image, size)) {
        DeleteFileA(tempName);
        CloseHandle(target);
        return SaveResult::WriteFailed;
    }
    // A file cannot be replaced while it is held open.
    CloseHandle(target);
    if (ReplaceFileA(finalPath, tempName, nullptr, 0, nullptr, nullptr))
        return SaveResult::Saved;
    DWORD error = GetLastError();

    // The new file took the target's place and only the directory's sync
    // failed: the new bytes are there, but not known to be on the disk.
    if (!Exists(tempName))
        return SaveResult::WriteFailed;
    // The old file went and the new one did not come: move it in.
    if (!Exists(finalPath))
        return MoveFileExA(tempName, finalPath, MOVEFILE_WRITE_THROUGH) ? SaveResult::Saved : SaveResult::WriteFailed;
    DeleteFileA(tempName);
    if (!ReplaceRefused(error))
        return SaveResult::WriteFailed;
    // The replace was refused (a bind mount, a sticky directory, a file that
    // another program holds open) and the target is as it was.
    target = OpenRegularFile(finalPath);
    if (target == INVALID_HANDLE_VALUE)
        return SaveResult::CreateFailed;
    return WriteInPlace(target, image, size);
}

SaveResult CreateNewFile(const char *path, const unsigned char *image, DWORD size)
{
    char tempName[MAX_PATH];
    HANDLE temp = CreateTempFile(tempName, path, nullptr);
    if (temp == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILENAME_EXCED_RANGE)
            return SaveResult::CreateFailed;
        // No room for a temporary name: with no old file to lose, the file is
        // written directly, and removed again if that fails.
        HANDLE file =
            CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return SaveResult::CreateFailed;
        if (WriteFlushClose(file, image, size))
            return SaveResult::Saved;
        DeleteFileA(path);
        return SaveResult::WriteFailed;
    }
    if (!WriteFlushClose(temp, image, size)) {
        DeleteFileA(tempName);
        return SaveResult::WriteFailed;
    }
    // Never over a file that appeared meanwhile.
    if (MoveFileExA(tempName, path, MOVEFILE_WRITE_THROUGH))
        return SaveResult::Saved;
    DWORD error = GetLastError();
    if (Exists(tempName))
        DeleteFileA(tempName);
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? SaveResult::CreateFailed
                                                                       : SaveResult::WriteFailed;
}

} // namespace engsave
