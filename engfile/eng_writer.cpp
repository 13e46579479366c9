#include "eng_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "entry_table.h"
#include "loaded_file.h"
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

bool SameFile(const LoadedFile &loaded, const BY_HANDLE_FILE_INFORMATION &info)
{
    return loaded.volume == info.dwVolumeSerialNumber && loaded.indexHigh == info.nFileIndexHigh &&
           loaded.indexLow == info.nFileIndexLow;
}

// Saves into the open regular file `target`, whose links-resolved path is
// finalPath (null when unknown).
SaveResult SaveIntoOpenFile(HANDLE target, const char *finalPath, const unsigned char *image, DWORD size,
                            BY_HANDLE_FILE_INFORMATION *written)
{
    // While the target is held, no other save of ours is writing it, so what
    // the folder holds of ours beside it was left by saves that were cut short.
    if (finalPath != nullptr)
        engsave::RemoveLeftovers(finalPath);
    // A file with other names would keep its old bytes under them after a
    // replace, so it is written in place; so is one whose path is unknown.
    bool known = GetFileInformationByHandle(target, written) != FALSE;
    if (!known)
        written->nNumberOfLinks = 0;
    if (finalPath == nullptr || !known || written->nNumberOfLinks != 1)
        return engsave::WriteInPlace(target, finalPath, true, image, size);
    return engsave::ReplaceOrWriteInPlace(target, finalPath, image, size, written);
}

// A path that Load did not read: the open follows every link to the file the
// path finally names, and tells whether it may be written at all.
SaveResult SaveAtPath(const char *path, const unsigned char *image, DWORD size, BY_HANDLE_FILE_INFORMATION *written)
{
    HANDLE target = engsave::OpenRegularFile(path, 0);
    if (target == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return SaveResult::CreateFailed;
        return engsave::CreateNewFile(path, engsave::NewFileAt::GivenPath, image, size, written);
    }
    char finalPath[MAX_PATH];
    bool known = FinalPathOf(target, finalPath);
    return SaveIntoOpenFile(target, known ? finalPath : nullptr, image, size, written);
}

// The place Load read, with no link followed that was not there then. What
// stands there now must be the file read, unless `over` says otherwise; a
// link there is replaced, never followed.
SaveResult SaveAtLoadedPlace(const LoadedFile &loaded, SaveOver over, const unsigned char *image, DWORD size,
                             BY_HANDLE_FILE_INFORMATION *written)
{
    const bool onlyLoaded = over == SaveOver::LoadedFileOnly;
    HANDLE target = engsave::OpenRegularFile(loaded.finalPath, FILE_FLAG_OPEN_REPARSE_POINT);
    if (target == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_STOPPED_ON_SYMLINK;
        if (!gone)
            return SaveResult::CreateFailed;
        if (onlyLoaded)
            return SaveResult::FileChanged;
        return engsave::CreateNewFile(loaded.finalPath, engsave::NewFileAt::LoadedPlace, image, size, written);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(target, &info)) {
        CloseHandle(target);
        return SaveResult::CreateFailed;
    }
    // Where the system opens a link itself rather than refusing it.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(target);
        if (onlyLoaded)
            return SaveResult::FileChanged;
        return engsave::CreateNewFile(loaded.finalPath, engsave::NewFileAt::LoadedPlace, image, size, written);
    }
    if (onlyLoaded && !SameFile(loaded, info)) {
        CloseHandle(target);
        return SaveResult::FileChanged;
    }
    return SaveIntoOpenFile(target, loaded.finalPath, image, size, written);
}

SaveResult SaveImage(const char *path, SaveOver over, const unsigned char *image, DWORD size)
{
    const LoadedFile *loaded = LoadedFileFor(path);
    BY_HANDLE_FILE_INFORMATION written = {}; // no links: not known
    SaveResult result = loaded != nullptr ? SaveAtLoadedPlace(*loaded, over, image, size, &written)
                                          : SaveAtPath(path, image, size, &written);
    // From now on Save compares with the file it wrote.
    bool wrote = result == SaveResult::Saved || result == SaveResult::NotDurable;
    if (wrote && loaded != nullptr && written.nNumberOfLinks > 0)
        RememberSavedFile(written);
    return result;
}

} // namespace

SaveResult SaveFileBytes(const char *path, const void *bytes, size_t size, SaveOver over)
{
    if (size > kMaxImage)
        return SaveResult::TooLarge;
    return SaveImage(path, over, static_cast<const unsigned char *>(bytes), static_cast<DWORD>(size));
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
