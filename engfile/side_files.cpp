// Our own files beside a file: temporary files of the replace and recovery
// copies of the in-place save. Their names carry random digits, so that no
// one else can take them in advance, and a fixed form, so that leftovers of
// interrupted saves can be told from anyone else's files.
#include <cstring>
#include <random>

#include "ownership.h"
#include "save_steps.h"

namespace engsave {

namespace {

const char kLead[] = ".~";
const int kDigits = 12;
const int kTries = 8;

const char *Tail(SideFile kind)
{
    return kind == SideFile::Temporary ? ".tmp" : ".recovery";
}

// name + ".~" + kDigits random hex digits + the kind's tail, or false when
// that does not fit MAX_PATH bytes with its zero.
bool SideName(char *out, SideFile kind, const char *name)
{
    static std::random_device random;
    const char *tail = Tail(kind);
    size_t nameLength = strlen(name);
    if (nameLength + (sizeof kLead - 1) + kDigits + strlen(tail) >= MAX_PATH)
        return false;
    memcpy(out, name, nameLength);
    char *at = out + nameLength;
    memcpy(at, kLead, sizeof kLead - 1);
    at += sizeof kLead - 1;
    for (int i = 0; i < kDigits; i += 4) {
        unsigned bits = random();
        for (int j = 0; j < 4; ++j, bits >>= 4)
            *at++ = "0123456789abcdef"[bits & 0xF];
    }
    strcpy(at, tail);
    return true;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

bool IsSideName(const char *entry, const char *base, SideFile kind)
{
    size_t baseLength = strlen(base);
    if (strncmp(entry, base, baseLength) != 0 || strncmp(entry + baseLength, kLead, sizeof kLead - 1) != 0)
        return false;
    const char *digits = entry + baseLength + sizeof kLead - 1;
    for (int i = 0; i < kDigits; ++i) {
        if (!IsHexDigit(digits[i]))
            return false;
    }
    return strcmp(digits + kDigits, Tail(kind)) == 0;
}

namespace {

// The length of the folder part of path, its last separator included.
size_t FolderLength(const char *path)
{
    size_t length = strlen(path);
    while (length > 0 && path[length - 1] != '/' && path[length - 1] != '\\')
        --length;
    return length;
}

// Whether the file at name is a regular file of the user's, no link
// followed, that no save of ours holds open now.
bool IsOwnLeftover(const char *name)
{
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool own = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
               (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
               OwnedByMe(file);
    CloseHandle(file);
    return own;
}

} // namespace

HANDLE CreateSideFile(SideFile kind, const char *name, HANDLE templateFile, DWORD flags, char *sideName)
{
    for (int tries = 0; tries < kTries; ++tries) {
        if (!SideName(sideName, kind, name)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file =
            CreateFileA(sideName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, templateFile);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    // Random names that keep existing mean someone can see them coming:
    // better no save than a road they chose.
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

std::vector<std::string> SideFilesOf(const char *name, SideFile kind)
{
    std::vector<std::string> paths;
    const char kWildcard[] = ".~*";
    char pattern[MAX_PATH];
    if (strlen(name) + sizeof kWildcard > MAX_PATH)
        return paths;
    strcpy(pattern, name);
    strcat(pattern, kWildcard);
    size_t folder = FolderLength(name);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return paths;
    do {
        const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if ((found.dwFileAttributes & notPlain) == 0 && IsSideName(found.cFileName, name + folder, kind) &&
            folder + strlen(found.cFileName) < MAX_PATH)
            paths.push_back(std::string(name, folder) + found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return paths;
}

void RemoveLeftovers(const char *name)
{
    for (const std::string &leftover : SideFilesOf(name, SideFile::Temporary)) {
        if (IsOwnLeftover(leftover.c_str()))
            DeleteFileA(leftover.c_str());
    }
}

bool RemoveSideFile(const char *sideName)
{
    if (DeleteFileA(sideName))
        return true;
    HANDLE file = CreateFileA(sideName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        SetEndOfFile(file);
        CloseHandle(file);
    }
    return false;
}

bool WriteFlushClose(HANDLE file, const unsigned char *bytes, DWORD size)
{
    DWORD written = 0;
    bool ok = WriteFile(file, bytes, size, &written, nullptr) && written == size;
    ok = ok && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

} // namespace engsave
