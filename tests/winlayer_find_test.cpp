// The layer's folder functions: searches of a folder's names and new folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "test_files.h"
#include "windows_api.h"
#include "winlayer_files_fixture.h"

using testfiles::Permissions;
using testfiles::WriteBytes;

namespace {

// The names a search finds, sorted, or the error that ended it at once.
struct Found {
    // Sorted, so each case compares equal whatever order the layer yields names in.
    std::vector<std::string> names;
    // ERROR_SUCCESS only until the loop ends; it then holds the error that stopped FindNextFileA.
    DWORD error;
};

// Collects a listing by calling FindFirstFileA once and then FindNextFileA until it returns false.
// The error kept is whatever ended the listing: after a complete listing that should be
// ERROR_NO_MORE_FILES, and a failed first call returns no names with its own error and opens no
// handle.
Found Search(const std::string &pattern)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return Found{{}, GetLastError()};
    Found found{{}, ERROR_SUCCESS};
    do {
        found.names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    // Read before FindClose, so closing the handle cannot replace the error that ended the
    // listing.
    found.error = GetLastError();
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(FindClose(find));
    std::sort(found.names.begin(), found.names.end());
    return found;
}

TEST_F(LayerFilesTest, FindListsTheNamesThatMatchThePattern)
{
    // The bracketed name shows brackets are matched literally, not as a character set. The last
    // name is written with two bytes after "caf", yet the cases expect it listed as a single byte.
    for (const char *name : {"a.eng", "b.eng", "ab.txt", "[x].eng", "caf\xC3\xA9.eng"})
        ASSERT_TRUE(WriteBytes(dir.File(name), "12345"));
    // A folder whose name matches "*.eng" must be listed too, so searches do not skip directories.
    ASSERT_EQ(mkdir(dir.File("sub.eng").c_str(), 0755), 0);
    // "*.ENG" finding nothing shows that matching is case sensitive. "caf?.eng" matching shows the
    // converted name counts as one character.
    const struct {
        const char *pattern;
        Names names;
        DWORD error; // after the last name
    } cases[] = {
        {"*", {"[x].eng", "a.eng", "ab.txt", "b.eng", "caf\xE9.eng", "sub.eng"}, ERROR_NO_MORE_FILES},
        {"*.eng", {"[x].eng", "a.eng", "b.eng", "caf\xE9.eng", "sub.eng"}, ERROR_NO_MORE_FILES},
        {"?.eng", {"a.eng", "b.eng"}, ERROR_NO_MORE_FILES},
        {"caf?.eng", {"caf\xE9.eng"}, ERROR_NO_MORE_FILES},
        {"caf\xE9.*", {"caf\xE9.eng"}, ERROR_NO_MORE_FILES},
        {"[x].eng", {"[x].eng"}, ERROR_NO_MORE_FILES},
        {"a*t", {"ab.txt"}, ERROR_NO_MORE_FILES},
        {"*.ENG", {}, ERROR_FILE_NOT_FOUND},
        {"none*", {}, ERROR_FILE_NOT_FOUND},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        Found found = Search(dir.File(c.pattern));
        EXPECT_EQ(found.names, c.names);
        EXPECT_EQ(found.error, c.error);
    }
    // A missing folder in the pattern gives ERROR_PATH_NOT_FOUND, not ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(Search(dir.File("missing/*")).error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(LayerFilesTest, FindDescribesEachKindOfName)
{
    ASSERT_TRUE(WriteBytes(path, "12345"));
    ASSERT_TRUE(WriteBytes(dir.File("ro"), ""));
    ASSERT_EQ(chmod(dir.File("ro").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    // Both links must be reported as reparse points, not as the file or folder they lead to.
    ASSERT_EQ(symlink("f", dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink("sub", dir.File("dirlink").c_str()), 0);
    const struct {
        const char *name;
        DWORD attributes;
        DWORD size;
    } cases[] = {
        {"f", FILE_ATTRIBUTE_NORMAL, 5},
        {"ro", FILE_ATTRIBUTE_READONLY, 0},
        {"sub", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"link", FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"dirlink", FILE_ATTRIBUTE_REPARSE_POINT, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WIN32_FIND_DATAA data;
        // Filling with 'x' makes any field the layer leaves unwritten nonzero, so a zero
        // nFileSizeHigh proves it was set.
        memset(&data, 'x', sizeof data);
        HANDLE find = FindFirstFileA(dir.File(c.name).c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        EXPECT_STREQ(data.cFileName, c.name);
        EXPECT_EQ(data.dwFileAttributes, c.attributes);
        EXPECT_EQ(data.nFileSizeLow, c.size);
        EXPECT_EQ(data.nFileSizeHigh, 0u);
        EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
        // An exact name, with no wildcard, yields exactly one entry.
        EXPECT_FALSE(FindNextFileA(find, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(find));
    }
}

TEST_F(LayerFilesTest, FindHandlesAreTheirOwnKind)
{
    ASSERT_TRUE(WriteBytes(path, ""));
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // The layer keeps find handles apart from file handles. CloseHandle and GetFileSize refuse it,
    // so it is still open for FindClose.
    EXPECT_FALSE(CloseHandle(find)) << "a find handle is no file handle";
    EXPECT_EQ(GetFileSize(find, nullptr), INVALID_FILE_SIZE);
    EXPECT_TRUE(FindClose(find));

    HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    int local = 0;
    // null, the invalid value, the already closed find handle, a file handle and a pointer to a
    // local are all rejected with ERROR_INVALID_HANDLE.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, find, file, static_cast<HANDLE>(&local)}) {
        EXPECT_FALSE(FindNextFileA(bad, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(FindClose(bad));
    }
    EXPECT_TRUE(CloseHandle(file));
    // The layer did not write through the pointer that merely posed as a handle.
    EXPECT_EQ(local, 0);
}

TEST_F(LayerFilesTest, CreateDirectory)
{
    // Umask 027 clears group write and every bit for others, so the new folder must come out 0750.
    testfiles::ScopedUmask mask(027);
    const std::string sub = dir.File("sub");
    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(Permissions(sub), 0750);
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_TRUE(WriteBytes(path, ""));
    EXPECT_FALSE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a file has the name";
    // A missing parent is not created along the way; the call fails.
    EXPECT_FALSE(CreateDirectoryA(dir.File("no/sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // The one-byte name is stored on disk as three bytes, the reverse of the conversion the search
    // test shows.
    EXPECT_TRUE(CreateDirectoryA(dir.File("\x80").c_str(), nullptr));
    EXPECT_EQ(dir.Names(), Names({"f", "sub", "\xE2\x82\xAC"}));
}

} // namespace
