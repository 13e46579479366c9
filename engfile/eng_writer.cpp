#include "eng_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "entry_table.h"
#include "windows_api.h"

// The save never writes into the target itself: it writes a temporary file
// beside it, flushes it, and renames it over the target, so that after any
// failure the target holds either its old bytes or all the new ones.

namespace {

const uint64_t kMaxOffset = 0xFFFF;
const uint64_t kMaxImage = 0xFFFFFFFF; // one WriteFile call

// The temporary file is path + ".~" + a number below kTempTries + ".tmp".
const int kTempTries = 100;
const char kTempLead[] = ".~";
const char kTempTail[] = ".tmp";
const size_t kTempNameSize = MAX_PATH;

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

// Writes name = path + kTempLead + number + kTempTail; false when it does not
// fit in kTempNameSize bytes.
bool TempName(char *name, const char *path, int number)
{
    char digits[4];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < sizeof digits);
    size_t pathLength = strlen(path);
    size_t length = pathLength + (sizeof kTempLead - 1) + count + (sizeof kTempTail - 1);
    if (length >= kTempNameSize)
        return false;
    char *out = name;
    memcpy(out, path, pathLength);
    out += pathLength;
    memcpy(out, kTempLead, sizeof kTempLead - 1);
    out += sizeof kTempLead - 1;
    while (count > 0)
        *out++ = digits[--count];
    memcpy(out, kTempTail, sizeof kTempTail);
    return true;
}

// Creates a new temporary file beside path, never reusing an existing name,
// with the attributes of the template when there is one. The file's name is
// left in name.
HANDLE CreateTempFile(char *name, const char *path, HANDLE templateFile)
{
    for (int number = 0; number < kTempTries; ++number) {
        if (!TempName(name, path, number))
            return INVALID_HANDLE_VALUE;
        HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                  templateFile);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        // Only a name taken by a leftover is worth another try.
        if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES)
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Writes the image to the new file, flushes and closes it, and puts it in the
// target's place. On failure the temporary file is gone and the target as it was.
SaveResult WriteAndReplace(HANDLE temp, const char *tempName, const char *path, const unsigned char *image,
                           DWORD size)
{
    DWORD written = 0;
    bool ok = WriteFile(temp, image, size, &written, nullptr) && written == size;
    ok = ok && FlushFileBuffers(temp);
    ok = CloseHandle(temp) && ok;
    ok = ok && MoveFileExA(tempName, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileA(tempName);
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

} // namespace

SaveResult SaveEngFile(const char *path)
{
    bool tooLarge = false;
    uint64_t size = ImageSize(&tooLarge);
    if (tooLarge)
        return SaveResult::TooLarge;
    // The whole file goes out in one WriteFile call rather than one per entry.
    unsigned char *image = BuildImage(static_cast<size_t>(size));
    if (image == nullptr)
        return SaveResult::NoMemory;

    // Opening the target for writing tells early whether it may be replaced,
    // and gives the template whose attributes the new file takes. A target
    // that does not exist yet is simply created.
    HANDLE probe = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        free(image);
        return SaveResult::CreateFailed;
    }

    char tempName[kTempNameSize];
    HANDLE temp = CreateTempFile(tempName, path, probe == INVALID_HANDLE_VALUE ? nullptr : probe);
    // The target must not be held open while it is replaced.
    if (probe != INVALID_HANDLE_VALUE)
        CloseHandle(probe);
    if (temp == INVALID_HANDLE_VALUE) {
        free(image);
        return SaveResult::CreateFailed;
    }

    SaveResult result = WriteAndReplace(temp, tempName, path, image, static_cast<DWORD>(size));
    free(image);
    return result;
}
