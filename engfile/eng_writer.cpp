#include "eng_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "entry_table.h"
#include "save_steps.h"
#include "windows_api.h"

// The save keeps the file it saves: links stay links, the file they name
// gets the bytes, and its owner, group and mode stay. By default it writes a
// temporary file beside that file and replaces it, so that a crash leaves
// either the old bytes or all the new ones. Where a replace would lose the
// file's identity or cannot be made, it writes in place, with the old bytes
// kept in memory and written back if a step fails.

namespace {

const uint64_t kMaxOffset = 0xFFFF;
const uint64_t kMaxImage = 0xFFFFFFFF; // one WriteFile call

// The size of the file the table makes, or 0 with tooLarge set when some
// offset would not fit in 16 bits or the file would not fit one write.
uint64_t ImageSize(bool *tooLarge)
{
    *tooLarge = false;
    size_t n = EntryTable::Count();
    if (n > kMaxOffset / 2) {
        *tooLarge = true;
        return 0;
    }
    uint64_t offset = 2 * static_cast<uint64_t>(n);
    for (size_t k = 0; k < n; ++k) {
        if (offset > kMaxOffset) {
            *tooLarge = true;
            return 0;
        }
        offset += static_cast<uint64_t>(strlen(EntryTable::At(k))) + 1;
    }
    if (offset > kMaxImage) {
        *tooLarge = true;
        return 0;
    }
    return offset;
}

// The whole file in one block: the offset table, then every text with its
// zero. Null when the memory is not there.
unsigned char *BuildImage(size_t size)
{
    unsigned char *image = static_cast<unsigned char *>(malloc(size > 0 ? size : 1));
    if (image == nullptr)
        return nullptr;
    size_t n = EntryTable::Count();
    size_t offset = 2 * n;
    for (size_t k = 0; k < n; ++k) {
        image[2 * k] = static_cast<unsigned char>(offset & 0xFF);
        image[2 * k + 1] = static_cast<unsigned char>(offset >> 8);
        const char *text = EntryTable::At(k);
        size_t bytes = strlen(text) + 1;
        memcpy(image + offset, text, bytes);
        offset += bytes;
    }
    return image;
}

// The path of the file that `file` has open, with every link resolved, in
// its ordinary form (without \\?\ or \\?\UNC\). False when it does not fit
// MAX_PATH or no longer names a file.
bool FinalPath(HANDLE file, char *out)
{
    char raw[MAX_PATH];
    DWORD length = GetFinalPathNameByHandleA(file, raw, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const char kLocal[] = "\\\\?\\";
    const char kUnc[] = "\\\\?\\UNC\\";
    if (strncmp(raw, kUnc, sizeof kUnc - 1) == 0) {
        out[0] = '\\';
        out[1] = '\\';
        strcpy(out + 2, raw + sizeof kUnc - 1);
    } else if (strncmp(raw, kLocal, sizeof kLocal - 1) == 0) {
        strcpy(out, raw + sizeof kLocal - 1);
    } else {
        strcpy(out, raw);
    }
    return GetFileAttributesA(out) != INVALID_FILE_ATTRIBUTES;
}

SaveResult SaveImage(const char *path, const unsigned char *image, DWORD size)
{
    // Opened first: the open follows every link to the file the path finally
    // names, and tells whether it may be written at all. Nothing but a regular
    // file is written.
    HANDLE target = engsave::OpenRegularFile(path);
    if (target == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return engsave::CreateNewFile(path, image, size);
        return SaveResult::CreateFailed;
    }
    // A file with other names would keep its old bytes under them after a
    // replace, so it is written in place; so is one whose path is unknown.
    BY_HANDLE_FILE_INFORMATION info;
    char finalPath[MAX_PATH];
    if (!GetFileInformationByHandle(target, &info) || info.nNumberOfLinks != 1 || !FinalPath(target, finalPath))
        return engsave::WriteInPlace(target, image, size);
    return engsave::ReplaceOrWriteInPlace(target, finalPath, image, size);
}

} // namespace

SaveResult SaveFileBytes(const char *path, const void *bytes, size_t size, SaveOver over)
{
    (void)over;
    if (size > kMaxImage)
        return SaveResult::TooLarge;
    return SaveImage(path, static_cast<const unsigned char *>(bytes), static_cast<DWORD>(size));
}

SaveResult SaveEngFile(const char *path, SaveOver over)
{
    bool tooLarge = false;
    uint64_t size = ImageSize(&tooLarge);
    if (tooLarge)
        return SaveResult::TooLarge;
    // The whole file goes out in one WriteFile call rather than one per entry.
    unsigned char *image = BuildImage(static_cast<size_t>(size));
    if (image == nullptr)
        return SaveResult::NoMemory;
    SaveResult result = SaveFileBytes(path, image, static_cast<size_t>(size), over);
    free(image);
    return result;
}
