// Whole files read as the ENG reader reads them: OpenForReading, the size
// check below 4 GiB, exact reads, and ReadFileImage.
#include "file_image.h"

#include <cstdlib>

#include "waiting_open.h"

ImageRead OpenForReading(const char *path, HANDLE *file)
{
    *file = CreateFileWaiting(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (*file == INVALID_HANDLE_VALUE) {
        // A sharing violation that outlasts CreateFileWaiting's retries means another program
        // still holds the file, so it is reported as InUse rather than Failed.
        if (GetLastError() == ERROR_SHARING_VIOLATION)
            return ImageRead::InUse;
        // Once the open has failed, the path's attributes tell a file that is not there from one
        // that is there but could not be opened.
        return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? ImageRead::Missing : ImageRead::Failed;
    }
    if (GetFileType(*file) != FILE_TYPE_DISK) {
        CloseHandle(*file);
        *file = INVALID_HANDLE_VALUE;
        return ImageRead::NotRegular;
    }
    return ImageRead::Read;
}

bool SizeBelow4GiB(HANDLE file, DWORD *size)
{
    DWORD sizeHigh = 0;
    *size = GetFileSize(file, &sizeHigh);
    // A nonzero high part means 4 GiB or more, which one DWORD-sized ReadFile could not move
    // whole.
    return *size != INVALID_FILE_SIZE && sizeHigh == 0;
}

bool ReadExactly(HANDLE file, void *into, size_t count)
{
    // One call moves at most a DWORD's worth; larger counts go in pieces.
    const size_t kMaxPiece = 0x40000000;
    unsigned char *at = static_cast<unsigned char *>(into);
    while (count > 0) {
        // For example, a count of 3 GiB goes as three pieces of 1 GiB each.
        DWORD piece = static_cast<DWORD>(count < kMaxPiece ? count : kMaxPiece);
        DWORD got = 0;
        if (!ReadFile(file, at, piece, &got, nullptr) || got != piece)
            return false;
        at += piece;
        count -= piece;
    }
    return true;
}

ImageRead ReadFileImage(const char *path, unsigned char **image, size_t *size)
{
    *image = nullptr;
    *size = 0;
    HANDLE file;
    ImageRead opened = OpenForReading(path, &file);
    if (opened != ImageRead::Read)
        return opened;
    DWORD bytes = 0;
    if (!SizeBelow4GiB(file, &bytes)) {
        CloseHandle(file);
        return ImageRead::Failed;
    }
    // A file of no bytes returns Read before malloc, since malloc(0) may return null and would
    // look like a failure.
    if (bytes == 0) {
        CloseHandle(file);
        return ImageRead::Read;
    }
    unsigned char *block = static_cast<unsigned char *>(malloc(bytes));
    if (block == nullptr) {
        CloseHandle(file);
        return ImageRead::Failed;
    }
    bool read = ReadExactly(file, block, bytes);
    CloseHandle(file);
    if (!read) {
        free(block);
        return ImageRead::Failed;
    }
    *image = block;
    *size = bytes;
    return ImageRead::Read;
}
