/*
 * Reads a whole regular file into a string through the Windows file functions and sorts what goes
 * wrong into missing, not regular or unreadable; ImageReadProblem turns any result but Read into a
 * short phrase for messages.
 */
#include "file_image.h"

#include "windows_api.h"

ImageRead ReadFileImage(const char *path, std::string *bytes)
{
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // When the open fails, the attribute lookup tells a path that does not exist from one that
    // exists but cannot be opened.
    if (file == INVALID_HANDLE_VALUE)
        return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? ImageRead::Missing : ImageRead::Failed;
    // As in the reader: a FIFO or a device could block or never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return ImageRead::NotRegular;
    }
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(file, &sizeHigh);
    // A file of 4 GiB or more sets sizeHigh and counts as Failed.
    bool ok = size != INVALID_FILE_SIZE && sizeHigh == 0;
    if (ok) {
        bytes->assign(size, '\0');
        DWORD got = 0;
        // An empty file skips ReadFile; a short read counts as Failed.
        ok = size == 0 || (ReadFile(file, bytes->data(), size, &got, nullptr) && got == size);
    }
    CloseHandle(file);
    return ok ? ImageRead::Read : ImageRead::Failed;
}

const char *ImageReadProblem(ImageRead result)
{
    switch (result) {
    case ImageRead::Missing:
        return "no such file";
    case ImageRead::NotRegular:
        return "not a regular file";
    default:
        return "cannot be read";
    }
}
