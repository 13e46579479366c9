// FindFirstFileA, FindNextFileA and FindClose over a folder read as the
// search goes on.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "codepage.h"
#include "files_common.h"
#include "retry.h"
#include "win_functions.h"

using layer::FileOp;
using layer::RetryInterrupted;
using namespace layer::files;

namespace {

// A search of FindFirstFileA: the open folder and the pattern of names, in
// the ANSI code page.
struct FindRecord {
    DIR *folder;
    char pattern[MAX_PATH];
    FindRecord *next;
};

HandleList<FindRecord> gOpenFinds;

// Windows' wildcards only: `*` for any run of characters, `?` for one; every
// other character stands for itself, case for case.
bool Matches(const char *pattern, const char *name)
{
    const char *star = nullptr, *resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// A link is described as itself; a regular file has its size, anything else none.
void Describe(const struct stat &st, const std::string &ansiName, LPWIN32_FIND_DATAA findData)
{
    memset(findData, 0, sizeof *findData);
    findData->dwFileAttributes = S_ISLNK(st.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT : Attributes(st);
    findData->ftCreationTime = FileTime(st.st_ctim);
    findData->ftLastAccessTime = FileTime(st.st_atim);
    findData->ftLastWriteTime = FileTime(st.st_mtim);
    uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    findData->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    findData->nFileSizeLow = static_cast<DWORD>(size);
    memcpy(findData->cFileName, ansiName.c_str(), ansiName.size() + 1);
}

// Reads the folder on to the next name that matches, skipping `.`, `..` and
// names gone since they were listed. Fails with ERROR_NO_MORE_FILES at the end.
bool NextMatch(FindRecord *record, LPWIN32_FIND_DATAA findData)
{
    for (;;) {
        errno = 0;
        struct dirent *entry = readdir(record->folder);
        if (entry == nullptr)
            return errno == 0 ? Failed(ERROR_NO_MORE_FILES) : Failed();
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        const std::string ansi = ProgramName(entry->d_name);
        struct stat st;
        if (ansi.size() >= MAX_PATH || !Matches(record->pattern, ansi.c_str()) ||
            fstatat(dirfd(record->folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Describe(st, ansi, findData);
        return true;
    }
}

} // namespace

namespace layer::files {

int OpenFindRecords()
{
    return gOpenFinds.Count();
}

} // namespace layer::files

// The pattern's folder is opened and read as the search goes on.
HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData)
{
    const Call call(FileOp::FindFirst);
    if (call.outcome != Outcome::Normal || fileName == nullptr || findData == nullptr) {
        Failed(fileName == nullptr || findData == nullptr ? ERROR_INVALID_PARAMETER : ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    const char *slash = strrchr(fileName, '/');
    const char *pattern = slash == nullptr ? fileName : slash + 1;
    std::string folder = slash == nullptr ? "." : slash == fileName ? "/" : std::string(fileName, slash);
    if (strlen(pattern) >= MAX_PATH) {
        Failed(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    FindRecord *record = static_cast<FindRecord *>(malloc(sizeof(FindRecord)));
    if (record == nullptr) {
        Failed(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    const Place place = PlaceOf(SystemName(folder.c_str()));
    int fd = RetryInterrupted(
        [&] { return openat(place.at, place.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK); });
    record->folder = fd >= 0 ? fdopendir(fd) : nullptr;
    if (record->folder == nullptr) {
        if (fd >= 0)
            close(fd);
        Failed(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        free(record);
        return INVALID_HANDLE_VALUE;
    }
    memcpy(record->pattern, pattern, strlen(pattern) + 1);
    if (!NextMatch(record, findData)) {
        if (GetLastError() == ERROR_NO_MORE_FILES)
            SetLastError(ERROR_FILE_NOT_FOUND);
        closedir(record->folder);
        free(record);
        return INVALID_HANDLE_VALUE;
    }
    gOpenFinds.Add(record);
    return record;
}

BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findData)
{
    const Call call(FileOp::FindNext);
    if (call.outcome != Outcome::Normal)
        return Failed(ERROR_GEN_FAILURE);
    FindRecord *record = gOpenFinds.Find(findFile);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    if (findData == nullptr)
        return Failed(ERROR_INVALID_PARAMETER);
    return NextMatch(record, findData);
}

BOOL FindClose(HANDLE findFile)
{
    FindRecord *record = gOpenFinds.Find(findFile);
    if (record == nullptr)
        return Failed(ERROR_INVALID_HANDLE);
    gOpenFinds.Remove(record);
    closedir(record->folder);
    free(record);
    return TRUE;
}
