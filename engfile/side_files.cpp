// Our own files beside a file: temporary files of the replace, and the
// recovery copies of the in-place save. Their names carry random
// digits, so that no one else can take them in advance, and a fixed form, so
// that ours can be told from anyone else's files. A copy is written under a
// temporary name and renamed only once it is whole and flushed.
#include <cstring>
#include <ctime>
#include <random>

#include "ownership.h"
#include "save_steps.h"

namespace engsave {

namespace {

const char kLead[] = ".~";
const int kDigits = 12;
const int kStampLength = 16; // 20261213T171502Z
const int kTries = 8;

const char *Tail(SideFile kind)
{
    switch (kind) {
    case SideFile::Temporary:
        return ".tmp";
    case SideFile::Recovery:
        return ".recovery";
    }
    return "";
}

// name + ".~" + (stamp + "-" when there is one) + kDigits random hex digits
// + the kind's tail, or false when that does not fit MAX_PATH bytes with its
// zero.
bool SideName(char *out, SideFile kind, const char *name, const char *stamp)
{
    static std::random_device random;
    const char *tail = Tail(kind);
    size_t nameLength = strlen(name), stampLength = stamp[0] != '\0' ? strlen(stamp) + 1 : 0;
    if (nameLength + (sizeof kLead - 1) + stampLength + kDigits + strlen(tail) >= MAX_PATH)
        return false;
    memcpy(out, name, nameLength);
    char *at = out + nameLength;
    memcpy(at, kLead, sizeof kLead - 1);
    at += sizeof kLead - 1;
    if (stampLength > 0) {
        memcpy(at, stamp, stampLength - 1);
        at += stampLength - 1;
        *at++ = '-';
    }
    for (int i = 0; i < kDigits; i += 4) {
        unsigned bits = random();
        for (int j = 0; j < 4; ++j, bits >>= 4)
            *at++ = "0123456789abcdef"[bits & 0xF];
    }
    strcpy(at, tail);
    return true;
}

bool IsHexDigits(const char *text, int count)
{
    for (int i = 0; i < count; ++i) {
        char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Whether text begins with a stamp: eight digits, 'T', six digits, 'Z'.
bool IsStamp(const char *text)
{
    for (int i = 0; i < kStampLength; ++i) {
        char c = text[i];
        bool ok = i == 8 ? c == 'T' : i == 15 ? c == 'Z' : c >= '0' && c <= '9';
        if (!ok)
            return false;
    }
    return true;
}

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
    BY_HANDLE_FILE_INFORMATION info;
    HANDLE file = OpenPlainFile(name, FILE_SHARE_READ, &info);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool own = OwnedByMe(file);
    CloseHandle(file);
    return own;
}

} // namespace

HANDLE OpenPlainFile(const char *name, DWORD share, BY_HANDLE_FILE_INFORMATION *info)
{
    HANDLE file = CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, info) &&
        (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
        return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

bool IsSideName(const char *entry, const char *base, SideFile kind, std::string *stamp)
{
    size_t baseLength = strlen(base);
    if (strncmp(entry, base, baseLength) != 0 || strncmp(entry + baseLength, kLead, sizeof kLead - 1) != 0)
        return false;
    const char *rest = entry + baseLength + sizeof kLead - 1;
    stamp->clear();
    if (kind == SideFile::Recovery && IsStamp(rest) && rest[kStampLength] == '-') {
        stamp->assign(rest, kStampLength);
        rest += kStampLength + 1;
    }
    return strlen(rest) >= kDigits && IsHexDigits(rest, kDigits) && strcmp(rest + kDigits, Tail(kind)) == 0;
}

HANDLE CreateSideFile(const char *name, HANDLE templateFile, DWORD flags, char *sideName)
{
    for (int tries = 0; tries < kTries; ++tries) {
        if (!SideName(sideName, SideFile::Temporary, name, "")) {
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

bool PublishSideFile(const char *tempName, SideFile kind, const char *name, const char *stamp, char *sideName)
{
    for (int tries = 0; tries < kTries; ++tries) {
        if (!SideName(sideName, kind, name, stamp)) {
            DeleteFileA(tempName);
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        if (MoveFileExA(tempName, sideName, MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        if (error == ERROR_WRITE_FAULT) {
            // Named, but the name is not known to be on the disk.
            DeleteFileA(sideName);
            SetLastError(error);
            return false;
        }
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    DWORD error = GetLastError();
    DeleteFileA(tempName);
    SetLastError(error);
    return false;
}

void StampNow(char *stamp)
{
    time_t now = time(nullptr);
    const struct tm *utc = gmtime(&now);
    if (utc == nullptr || strftime(stamp, kStampLength + 1, "%Y%m%dT%H%M%SZ", utc) != kStampLength)
        strcpy(stamp, "00000000T000000Z");
}

std::vector<FoundSideFile> SideFilesOf(const char *name, SideFile kind)
{
    std::vector<FoundSideFile> found;
    const char kWildcard[] = ".~*";
    char pattern[MAX_PATH];
    if (strlen(name) + sizeof kWildcard > MAX_PATH)
        return found;
    strcpy(pattern, name);
    strcat(pattern, kWildcard);
    size_t folder = FolderLength(name);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return found;
    std::string stamp;
    do {
        const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (IsSideName(data.cFileName, name + folder, kind, &stamp) && folder + strlen(data.cFileName) < MAX_PATH)
            found.push_back(
                {std::string(name, folder) + data.cFileName, stamp, (data.dwFileAttributes & notPlain) == 0});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

void RemoveLeftovers(const char *name)
{
    for (const FoundSideFile &leftover : SideFilesOf(name, SideFile::Temporary)) {
        if (leftover.plain && IsOwnLeftover(leftover.path.c_str()))
            DeleteFileA(leftover.path.c_str());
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
