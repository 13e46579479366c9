// Comparing file identities, their text key, the final path of an open
// handle, and whether a path still names a given file.
#include "file_identity.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

bool SameIdentity(const FileIdentity &a, const FileIdentity &b)
{
    return a.volume == b.volume && a.index == b.index && (!a.hasBirth || !b.hasBirth || a.birth == b.birth) &&
           (!a.hasGeneration || !b.hasGeneration || a.generation == b.generation);
}

std::string IdentityKey(const FileIdentity &identity)
{
    char key[96];
    int length = snprintf(key, sizeof key, "%" PRIx64 "-%" PRIx64, identity.volume, identity.index);
    if (identity.hasGeneration)
        length += snprintf(key + length, sizeof key - length, "-g%" PRIx32, identity.generation);
    if (identity.hasBirth)
        snprintf(key + length, sizeof key - length, "-b%" PRIx64, static_cast<uint64_t>(identity.birth));
    return key;
}

bool FinalPathOf(HANDLE file, char *out)
{
    // The system's form may carry a prefix of up to eight bytes that the
    // ordinary form drops, so a path that fits MAX_PATH may not fit it there.
    char raw[MAX_PATH + 8];
    DWORD length = GetFinalPathNameByHandleA(file, raw, sizeof raw, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= sizeof raw)
        return false;
    const char kLocal[] = "\\\\?\\";
    const char kUnc[] = "\\\\?\\UNC\\";
    const char *rest = raw;
    const char *lead = "";
    if (strncmp(raw, kUnc, sizeof kUnc - 1) == 0) {
        rest = raw + sizeof kUnc - 1;
        lead = "\\\\";
    } else if (strncmp(raw, kLocal, sizeof kLocal - 1) == 0) {
        rest = raw + sizeof kLocal - 1;
    }
    if (strlen(lead) + strlen(rest) >= MAX_PATH)
        return false;
    strcpy(out, lead);
    strcat(out, rest);
    return true;
}

bool FileIsAt(const FileIdentity &identity, const char *path)
{
    HANDLE there = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (there == INVALID_HANDLE_VALUE)
        return false;
    FileIdentity found;
    bool same = IdentityOf(there, &found) && SameIdentity(found, identity);
    CloseHandle(there);
    return same;
}
