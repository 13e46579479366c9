// A folder held by a handle that does not share deletion stays at its name:
// names under it reach it whatever is swapped on the way. ReplaceFileA gives
// a file made with a template the template's metadata from the open handle,
// and no file is made in a folder that only grows.
#include <gtest/gtest.h>

#include <cstdio>
#include <linux/fs.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "test_files.h"
#include "windows_api.h"
#include "winlayer_files_fixture.h"

using testfiles::ReadBytes;
using testfiles::WriteBytes;

namespace {

HANDLE HoldFolder(const std::string &folder, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE)
{
    return CreateFileA(folder.c_str(), 0, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The folder `held` is moved away and a link to `other` put at its name; each
// call by the old name must reach the moved folder while it is held, and the
// link's target once it is not.
TEST_F(LayerFilesTest, NamesUnderAHeldFolderReachItAfterASwap)
{
    const std::string held = dir.File("held"), moved = dir.File("moved"), other = dir.File("other");
    ASSERT_EQ(mkdir(held.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    ASSERT_TRUE(WriteBytes(held + "/f", "mine"));
    ASSERT_TRUE(WriteBytes(other + "/f", "theirs"));

    HANDLE folder = HoldFolder(held);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(folder), static_cast<DWORD>(FILE_TYPE_DISK));
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(folder, &info));
    EXPECT_NE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    ASSERT_EQ(rename(held.c_str(), moved.c_str()), 0);
    ASSERT_EQ(symlink(other.c_str(), held.c_str()), 0);

    EXPECT_TRUE(Put(held + "/new", "made", CREATE_NEW));
    EXPECT_EQ(ReadBytes(moved + "/new"), "made");
    EXPECT_TRUE(MoveFileExA((held + "/new").c_str(), (held + "/g").c_str(), MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadBytes(moved + "/g"), "made");
    EXPECT_NE(GetFileAttributesA((held + "/g").c_str()), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((held + "/g*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "g");
    FindClose(find);
    EXPECT_TRUE(CreateDirectoryA((held + "/sub").c_str(), nullptr));
    EXPECT_TRUE(testfiles::Lstat(moved + "/sub").st_ino != 0);
    EXPECT_TRUE(DeleteFileA((held + "/g").c_str()));
    EXPECT_FALSE(ReadBytes(moved + "/g").has_value());
    EXPECT_EQ(testfiles::NamesIn(other), Names{"f"}) << "nothing reached the link's target";

    // A second handle of the held name, no link followed, is the held folder too.
    HANDLE again = HoldFolder(held);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION same;
    ASSERT_TRUE(GetFileInformationByHandle(again, &same));
    EXPECT_EQ(same.nFileIndexLow, info.nFileIndexLow);
    CloseHandle(again);

    ASSERT_TRUE(CloseHandle(folder));
    EXPECT_EQ(ReadBytes(held + "/f"), "theirs") << "once let go, the name goes where it leads";
    EXPECT_EQ(HoldFolder(held), INVALID_HANDLE_VALUE) << "a link is no folder to hold without following it";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_STOPPED_ON_SYMLINK));

    // A handle that shares deletion holds nothing.
    ASSERT_EQ(unlink(held.c_str()), 0);
    ASSERT_EQ(rename(moved.c_str(), held.c_str()), 0);
    folder = HoldFolder(held, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    ASSERT_EQ(rename(held.c_str(), moved.c_str()), 0);
    ASSERT_EQ(symlink(other.c_str(), held.c_str()), 0);
    EXPECT_EQ(ReadBytes(held + "/f"), "theirs");
    EXPECT_TRUE(Put(held + "/x", "x", CREATE_NEW));
    EXPECT_EQ(ReadBytes(other + "/x"), "x");
    CloseHandle(folder);
}

// The replacement made with the target as template takes the target's
// metadata from the target's open handle; when the name no longer holds that
// file, nothing is replaced.
TEST_F(LayerFilesTest, ReplaceTakesMetadataFromTheTemplatesHandle)
{
    ASSERT_TRUE(WriteBytes(path, "old"));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const bool flagged = testfiles::SetInodeFlags(path, FS_NODUMP_FL);
    const std::string temp = dir.File("f.tmp");
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "the name holds another file" : "the name holds the template's file");
        HANDLE target = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(target, INVALID_HANDLE_VALUE);
        HANDLE made = Open(temp, GENERIC_WRITE, CREATE_NEW, target);
        ASSERT_NE(made, INVALID_HANDLE_VALUE);
        EXPECT_EQ(testfiles::Permissions(temp), 0600) << "private until it replaces";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(made, "new", 3, &written, nullptr));
        ASSERT_TRUE(CloseHandle(made));
        if (swapped) {
            ASSERT_TRUE(WriteBytes(path + ".other", "other"));
            ASSERT_EQ(chmod((path + ".other").c_str(), 0666), 0);
            ASSERT_EQ(rename((path + ".other").c_str(), path.c_str()), 0);
        }
        const BOOL replaced = ReplaceFileA(path.c_str(), temp.c_str(), nullptr, 0, nullptr, nullptr);
        const DWORD error = GetLastError();
        CloseHandle(target);
        if (swapped) {
            EXPECT_FALSE(replaced);
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_UNABLE_TO_REMOVE_REPLACED));
            EXPECT_EQ(ReadBytes(path), "other");
            EXPECT_EQ(testfiles::Permissions(temp), 0600) << "the other file's metadata is not given";
        } else {
            EXPECT_TRUE(replaced);
            EXPECT_EQ(ReadBytes(path), "new");
            EXPECT_EQ(testfiles::Permissions(path), 0640);
            if (flagged) {
                EXPECT_NE(testfiles::InodeFlags(path).value_or(0) & FS_NODUMP_FL, 0u);
            }
        }
    }
    std::remove(temp.c_str());
}

// A folder that only grows takes no new file, but an existing one there may
// still be opened and emptied.
TEST_F(LayerFilesTest, NoFileIsMadeInAFolderThatOnlyGrows)
{
    const std::string folder = dir.File("log");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(WriteBytes(folder + "/there", "bytes"));
    testfiles::ScopedAppendOnly appendOnly(folder);
    if (!appendOnly.Made())
        GTEST_SKIP() << "no append-only folders here (needs the superuser and a file system that has them)";
    for (DWORD creation : {static_cast<DWORD>(CREATE_NEW), static_cast<DWORD>(CREATE_ALWAYS)}) {
        EXPECT_EQ(Open(folder + "/new", GENERIC_WRITE, creation), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(Open(folder + "/there", GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    HANDLE there = Open(folder + "/there", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(there, INVALID_HANDLE_VALUE);
    CloseHandle(there);
    appendOnly.Undo();
    EXPECT_EQ(testfiles::NamesIn(folder), Names{"there"});
    EXPECT_EQ(ReadBytes(folder + "/there"), "");
}

} // namespace
