#include "file_image.h"

#include <cstdlib>

#include "windows_api.h"

ImageRead ReadFileImage(const char *path, unsigned char **image, size_t *size)
{
    *image = nullptr;
    *size = 0;
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? ImageRead::Missing : ImageRead::Failed;
    // Only a regular file is read: a FIFO or a device could block or never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return ImageRead::NotRegular;
    }
    DWORD sizeHigh = 0;
    DWORD bytes = GetFileSize(file, &sizeHigh);
    if (bytes == INVALID_FILE_SIZE || sizeHigh != 0) {
        CloseHandle(file);
        return ImageRead::Failed;
    }
    if (bytes == 0) {
        CloseHandle(file);
        return ImageRead::Read;
    }
    unsigned char *block = static_cast<unsigned char *>(malloc(bytes));
    if (block == nullptr) {
        CloseHandle(file);
        return ImageRead::Failed;
    }
    DWORD got = 0;
    BOOL read = ReadFile(file, block, bytes, &got, nullptr);
    CloseHandle(file);
    if (!read || got != bytes) {
        free(block);
        return ImageRead::Failed;
    }
    *image = block;
    *size = bytes;
    return ImageRead::Read;
}
