// The file functions of our layer, as the reader and writer rely on them: opens,
// reads and writes, sizes, templates, moves, and what a handle tells of its file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "test_files.h"
#include "windows_api.h"
#include "winlayer_files_fixture.h"

using testfiles::Permissions;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

namespace {

// Each creation mode is tried on a missing name and an existing one: OPEN_EXISTING fails without
// creating, CREATE_NEW refuses a taken name, and CREATE_ALWAYS truncates.
TEST_F(LayerFilesTest, CreationModes)
{
    EXPECT_EQ(Open(path, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Put(path, "x", OPEN_EXISTING));
    // An empty listing shows that the failed opens left no file behind.
    EXPECT_EQ(dir.Names(), Names());

    EXPECT_TRUE(Put(path, "first", CREATE_NEW));
    EXPECT_FALSE(Put(path, "second", CREATE_NEW));
    EXPECT_EQ(ReadBytes(path), "first");
    EXPECT_TRUE(Put(path, "ab", CREATE_ALWAYS));
    EXPECT_EQ(ReadBytes(path), "ab") << "CREATE_ALWAYS truncates";
    EXPECT_TRUE(Put(path, "X", OPEN_EXISTING));
    // Writing "X" over "ab" at offset 0 gives "Xb": this open neither truncates nor appends.
    EXPECT_EQ(ReadBytes(path), "Xb") << "OPEN_EXISTING keeps the rest";

    // A directory is no file, whatever the access.
    EXPECT_EQ(Open(dir.Path(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(dir.Path(), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS must not truncate or replace a directory either.
    EXPECT_EQ(Open(dir.Path(), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
}

// The access requested for a handle, not the file's permissions, limits what that handle may do; a
// refused call reports a count of 0.
TEST_F(LayerFilesTest, AccessDecidesWhatAHandleMayDo)
{
    ASSERT_TRUE(WriteBytes(path, "abc"));
    char buffer[8];
    // count starts at 99, so the checks below show that a failed call sets it to 0 instead of
    // leaving it alone.
    DWORD count = 99;

    HANDLE reader = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(reader, "z", 1, &count, nullptr));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(CloseHandle(reader));

    HANDLE writer = Open(path, GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(writer, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(CloseHandle(writer));

    HANDLE both = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(both, INVALID_HANDLE_VALUE);
    // Reading one byte moves the handle's pointer to 1, so the write lands on the middle byte and
    // "abc" becomes "aZc".
    EXPECT_TRUE(ReadFile(both, buffer, 1, &count, nullptr));
    EXPECT_TRUE(WriteFile(both, "Z", 1, &count, nullptr));
    EXPECT_TRUE(CloseHandle(both));
    EXPECT_EQ(ReadBytes(path), "aZc");
}

TEST_F(LayerFilesTest, ReadsAndWritesWholeCountsAndStopsAtTheEnd)
{
    std::string big(300000, '\0');
    // i * 7 truncated to a char repeats only every 256 bytes and includes zero bytes, so a short,
    // shifted or zero-stopped transfer shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(Put(path, big, CREATE_NEW));

    HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), big.size());
    std::string back(big.size() + 100, '?');
    DWORD got = 0;
    // Asking for 100 bytes more than the file holds is not an error: the read succeeds and got is
    // the file's size.
    EXPECT_TRUE(ReadFile(file, back.data(), static_cast<DWORD>(back.size()), &got, nullptr));
    EXPECT_EQ(got, big.size());
    EXPECT_EQ(back.substr(0, got), big);
    // At end of file a read succeeds with zero bytes, which is how a caller tells the end from a
    // failure.
    EXPECT_TRUE(ReadFile(file, back.data(), 10, &got, nullptr));
    EXPECT_EQ(got, 0u) << "at the end";
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(LayerFilesTest, SizeAboveFourGigabytesHasAHighPart)
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate makes a sparse file without writing any data; where the file system refuses that
    // size, the test is skipped.
    bool sparse = ftruncate(fd, 0x140000123LL) == 0;
    close(fd);
    if (!sparse)
        GTEST_SKIP() << "no sparse file of 5 GiB here";
    HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 0;
    // 0x140000123 splits into a low DWORD of 0x40000123 and a high DWORD of 1; with a null high
    // pointer only the low part comes back.
    EXPECT_EQ(GetFileSize(file, &high), 0x40000123u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(GetFileSize(file, nullptr), 0x40000123u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(LayerFilesTest, BadHandlesMakeEveryFunctionFail)
{
    HANDLE closed = Open(path, GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(closed));
    int local = 0;
    // These are four kinds of bad handle: null, INVALID_HANDLE_VALUE, a handle already closed, and
    // a pointer to a local int that the layer never handed out.
    const HANDLE bad[] = {nullptr, INVALID_HANDLE_VALUE, closed, &local};
    for (HANDLE handle : bad) {
        char buffer[4];
        // high and count start at 99; count is set to 99 again before WriteFile because the failed
        // ReadFile has just cleared it.
        DWORD count = 99;
        DWORD high = 99;
        EXPECT_EQ(GetFileSize(handle, &high), INVALID_FILE_SIZE);
        EXPECT_FALSE(ReadFile(handle, buffer, sizeof buffer, &count, nullptr));
        EXPECT_EQ(count, 0u);
        count = 99;
        EXPECT_FALSE(WriteFile(handle, "abcd", 4, &count, nullptr));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(FlushFileBuffers(handle));
        EXPECT_EQ(GetFileType(handle), FILE_TYPE_UNKNOWN);
        BY_HANDLE_FILE_INFORMATION info;
        EXPECT_FALSE(GetFileInformationByHandle(handle, &info));
        EXPECT_EQ(GetFinalPathNameByHandleA(handle, buffer, sizeof buffer, 0), 0u);
        EXPECT_EQ(SetFilePointer(handle, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
        EXPECT_FALSE(SetEndOfFile(handle));
        EXPECT_FALSE(CloseHandle(handle));
        // Only the last call's error is checked here; the next test checks the error of each call.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    // A bad template must fail the open without creating the file.
    for (HANDLE templateFile : {closed, static_cast<HANDLE>(&local)})
        EXPECT_EQ(Open(dir.File("new"), GENERIC_WRITE, CREATE_NEW, templateFile), INVALID_HANDLE_VALUE);
    // local still being 0 shows that nothing was written through the pointer passed as a handle.
    EXPECT_EQ(local, 0);
    EXPECT_EQ(dir.Names(), Names({"f"}));
}

// Each function of a handle fails on a bad one and says so in the last error.
TEST_F(LayerFilesTest, BadHandlesSetInvalidHandle)
{
    HANDLE closed = Open(path, GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(closed));
    int local = 0;
    char buffer[4];
    DWORD count = 0;
    BY_HANDLE_FILE_INFORMATION info;
    WIN32_FIND_DATAA found;
    const DWORD kFinalPathFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    // Each call answers whether it failed.
    const struct {
        const char *name;
        std::function<bool(HANDLE)> fails;
    } calls[] = {
        {"GetFileSize", [](HANDLE h) { return GetFileSize(h, nullptr) == INVALID_FILE_SIZE; }},
        {"ReadFile", [&](HANDLE h) { return !ReadFile(h, buffer, sizeof buffer, &count, nullptr); }},
        {"WriteFile", [&](HANDLE h) { return !WriteFile(h, "abcd", 4, &count, nullptr); }},
        {"FlushFileBuffers", [](HANDLE h) { return !FlushFileBuffers(h); }},
        {"GetFileType", [](HANDLE h) { return GetFileType(h) == FILE_TYPE_UNKNOWN; }},
        {"GetFileInformationByHandle", [&](HANDLE h) { return !GetFileInformationByHandle(h, &info); }},
        {"GetFinalPathNameByHandleA",
         [&](HANDLE h) { return GetFinalPathNameByHandleA(h, buffer, sizeof buffer, kFinalPathFlags) == 0; }},
        {"SetFilePointer",
         [](HANDLE h) { return SetFilePointer(h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER; }},
        {"SetEndOfFile", [](HANDLE h) { return !SetEndOfFile(h); }},
        {"CloseHandle", [](HANDLE h) { return !CloseHandle(h); }},
        {"FindNextFileA", [&](HANDLE h) { return !FindNextFileA(h, &found); }},
        {"FindClose", [](HANDLE h) { return !FindClose(h); }},
    };
    // Search handles are included, so FindNextFileA and FindClose must also refuse handles that no
    // search returned.
    const HANDLE bad[] = {nullptr, INVALID_HANDLE_VALUE, closed, &local};
    for (const auto &call : calls) {
        for (HANDLE handle : bad) {
            // The last error is cleared before each call so that ERROR_INVALID_HANDLE left over
            // from the previous round cannot pass the check.
            SetLastError(ERROR_SUCCESS);
            EXPECT_TRUE(call.fails(handle)) << call.name;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << call.name;
        }
    }
    // A template of null or INVALID_HANDLE_VALUE is no template; any other bad one fails the open.
    for (HANDLE templateFile : {closed, static_cast<HANDLE>(&local)}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(Open(dir.File("new"), GENERIC_WRITE, CREATE_NEW, templateFile), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "CreateFileA's template";
    }
    EXPECT_EQ(local, 0);
    EXPECT_EQ(dir.Names(), Names({"f"}));
}

// A new file made under a template is private, umask or not, and takes
// nothing from the template (ReplaceFileA gives it the replaced file's
// metadata); an existing one keeps its own.
TEST_F(LayerFilesTest, TemplateMakesANewFilePrivate)
{
    // A umask of 0222 strips every write bit, so the creator's successful write and the 0600 below
    // show that the umask does not apply under a template.
    testfiles::ScopedUmask mask(0222);
    ASSERT_TRUE(WriteBytes(path, "model"));
    // The model's 0646 differs from 0600 in both the group and other bits, so copying the
    // template's mode would show in the results.
    ASSERT_EQ(chmod(path.c_str(), 0646), 0);
    if (testfiles::Privileged()) {
        // As root, the model gets another owner so that the st_uid check below can tell a copied
        // owner from the creator's.
        ASSERT_EQ(chown(path.c_str(), testfiles::kUnprivilegedId, testfiles::kUnprivilegedId), 0);
    }
    HANDLE model = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(model, INVALID_HANDLE_VALUE);

    const std::string made = dir.File("made");
    const std::string always = dir.File("always");
    const std::string existing = dir.File("existing");
    ASSERT_TRUE(WriteBytes(existing, "old"));
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    for (const std::string &name : {made, always, existing}) {
        // made is new under CREATE_NEW, always is new under CREATE_ALWAYS, and existing already
        // exists when CREATE_ALWAYS opens it.
        HANDLE file = Open(name, GENERIC_WRITE, name == made ? CREATE_NEW : CREATE_ALWAYS, model);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        EXPECT_TRUE(WriteFile(file, "x", 1, nullptr, nullptr)) << "the creator may write";
        EXPECT_TRUE(CloseHandle(file));
    }
    EXPECT_EQ(Permissions(made), 0600);
    EXPECT_EQ(Permissions(always), 0600);
    // existing keeps the 0640 it had before, although it was opened under the template.
    EXPECT_EQ(Permissions(existing), 0640);
    EXPECT_EQ(ReadBytes(existing), "x") << "truncated all the same";
    // Only a template of another owner tells a copied owner from the creator's.
    if (testfiles::Privileged()) {
        struct stat st;
        ASSERT_EQ(stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << "the template's owner is not copied";
    }

    // Under a folder's default ACL, no one but the creator gets in: the mask is empty.
    const std::string shared = dir.File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    // setfacl -d gives the folder a default ACL: user bin gets rw, the group rwx and others r,
    // which a new file inside would otherwise inherit.
    ASSERT_EQ(system(("setfacl -d -m u:bin:rw,g::rwx,o::r " + shared).c_str()), 0);
    HANDLE file = Open(shared + "/new", GENERIC_WRITE, CREATE_NEW, model);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    const std::string acl = Acl(shared + "/new");
    // The named entry stays listed, but mask::--- takes away its effective rights and other gets
    // nothing, so only the owner's entry grants access.
    EXPECT_NE(acl.find("user:bin:rw-\n"), std::string::npos) << acl;
    EXPECT_NE(acl.find("mask::---\n"), std::string::npos) << acl;
    EXPECT_NE(acl.find("other::---\n"), std::string::npos) << acl;

    EXPECT_TRUE(CloseHandle(model));
    // The model is closed first, and the nested umask of 022 is undone before the outer 0222 one,
    // since locals are destroyed in reverse order.
    testfiles::ScopedUmask plainMask(022);
    EXPECT_TRUE(Put(dir.File("plain"), "", CREATE_NEW));
    EXPECT_EQ(Permissions(dir.File("plain")), 0644) << "without a template the umask decides";
    // The skip comes last so that every other check still runs for an ordinary user before the
    // test is marked skipped.
    if (!testfiles::Privileged())
        GTEST_SKIP() << "that the template's owner is not copied was not checked: only the superuser can give the "
                        "template another owner";
}

TEST_F(LayerFilesTest, MoveDeleteAndAttributes)
{
    const std::string other = dir.File("other");
    ASSERT_TRUE(WriteBytes(path, "mine"));
    ASSERT_TRUE(WriteBytes(other, "theirs"));
    // Without MOVEFILE_REPLACE_EXISTING, a move onto a taken name fails and the target's contents
    // stay.
    EXPECT_FALSE(MoveFileExA(path.c_str(), other.c_str(), 0));
    EXPECT_EQ(ReadBytes(other), "theirs");
    EXPECT_TRUE(MoveFileExA(path.c_str(), other.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadBytes(other), "mine");
    // After the replacing move only "other" remains: the source name is gone.
    EXPECT_EQ(dir.Names(), Names({"other"}));
    EXPECT_FALSE(MoveFileExA(path.c_str(), other.c_str(), MOVEFILE_REPLACE_EXISTING)) << "no source";
    EXPECT_FALSE(MoveFileExA(other.c_str(), dir.Path().c_str(), MOVEFILE_REPLACE_EXISTING)) << "onto a directory";

    // A bare name: the directory to sync is the current one.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The working directory belongs to the whole process, so it is restored right after the move,
    // before any check that could stop the test.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    EXPECT_TRUE(MoveFileExA("other", "f", MOVEFILE_WRITE_THROUGH));
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(ReadBytes(path), "mine");

    // other was moved to f above, so here f is a writable regular file and other is a missing
    // name.
    EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // With mode 0444 nobody may write, which maps to FILE_ATTRIBUTE_READONLY.
    EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesA(dir.Path().c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(other.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    // DeleteFileA does not remove a directory; once f is deleted, the folder is empty.
    EXPECT_FALSE(DeleteFileA(dir.Path().c_str()));
    EXPECT_EQ(dir.Names(), Names());
}

// The answers a save goes by: what kind of file a handle has, how many names
// it has, where it finally is, and why an open failed.
TEST_F(LayerFilesTest, KindNamesAndFinalPathOfAnOpenFile)
{
    ASSERT_TRUE(WriteBytes(path, "data"));
    // "link" is a relative symbolic link to f and "second" is a hard link, so f has two names.
    ASSERT_EQ(symlink("f", dir.File("link").c_str()), 0);
    ASSERT_EQ(link(path.c_str(), dir.File("second").c_str()), 0);
    // Opening through the link follows it: the handle describes f, with 2 links and 4 bytes.
    HANDLE file = Open(dir.File("link"), GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    EXPECT_EQ(info.nNumberOfLinks, 2u);
    EXPECT_EQ(info.nFileSizeLow, 4u);
    EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);

    char real[4096];
    // The final path is compared with realpath of f, since the handle was opened through "link".
    ASSERT_NE(realpath(path.c_str(), real), nullptr);
    const DWORD length = static_cast<DWORD>(strlen(real));
    char buffer[MAX_PATH];
    memset(buffer, 'x', sizeof buffer);
    // Too small: the size needed with the zero, and nothing written.
    EXPECT_EQ(GetFinalPathNameByHandleA(file, buffer, length, 0), length + 1);
    EXPECT_EQ(buffer[0], 'x');
    // For a path of length L, a buffer of L gives back L + 1, and a buffer of L + 1 gives back L
    // together with the copied path.
    EXPECT_EQ(GetFinalPathNameByHandleA(file, buffer, length + 1, 0), length);
    EXPECT_STREQ(buffer, real);
    EXPECT_TRUE(CloseHandle(file));

    // A name the code page cannot hold has no ANSI final path.
    const std::string cyrillic = dir.File("\xd0\xb6.eng");
    ASSERT_TRUE(WriteBytes(cyrillic, ""));
    // The link's own name converts, but its target's does not, so the failure comes from resolving
    // the final path.
    ASSERT_EQ(symlink(cyrillic.c_str(), dir.File("to-cyrillic").c_str()), 0);
    file = Open(dir.File("to-cyrillic"), GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFinalPathNameByHandleA(file, buffer, sizeof buffer, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_TRUE(CloseHandle(file));

    // /dev/null is a character device, reported as FILE_TYPE_CHAR; a FIFO is reported as
    // FILE_TYPE_PIPE.
    HANDLE null = Open("/dev/null", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(null), static_cast<DWORD>(FILE_TYPE_CHAR));
    EXPECT_TRUE(CloseHandle(null));
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    HANDLE fifo = Open(dir.File("fifo"), GENERIC_READ, OPEN_EXISTING); // no writer: must not wait for one
    ASSERT_NE(fifo, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(fifo), static_cast<DWORD>(FILE_TYPE_PIPE));
    EXPECT_TRUE(CloseHandle(fifo));

    EXPECT_EQ(Open(dir.File("missing"), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(symlink("nowhere", dir.File("dangling").c_str()), 0);
    // CREATE_NEW must not create "nowhere" through the dangling link.
    EXPECT_EQ(Open(dir.File("dangling"), GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << "a link that leads nowhere is a taken name";
    EXPECT_EQ(Open(dir.Path(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    // Opening a directory fails with ERROR_ACCESS_DENIED, not ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(LayerFilesTest, PointerEndOfFileAndReplace)
{
    ASSERT_TRUE(WriteBytes(path, "0123456789"));
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    // SetEndOfFile cuts the file at the pointer: at 4, "0123456789" becomes "0123".
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(ReadBytes(path), "0123");
    // Moving -1 from the end of the 4-byte file lands at 3.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 3u);
    LONG high = 0;
    // Passing high asks for a 64-bit position; 6 fits in the low part, so high comes back 0.
    EXPECT_EQ(SetFilePointer(file, 6, &high, FILE_BEGIN), 6u);
    EXPECT_EQ(high, 0);
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(ReadBytes(path), std::string("0123\0\0", 6)) << "a longer end fills with zeros";
    // Moving -7 from the end of the 6-byte file would land at -1, before the start, so the call
    // fails.
    EXPECT_EQ(SetFilePointer(file, -7, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_TRUE(CloseHandle(file));

    const std::string replacement = dir.File("new");
    ASSERT_TRUE(WriteBytes(replacement, "new"));
    EXPECT_FALSE(ReplaceFileA(dir.File("missing").c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // When a backup name is given, ReplaceFileA fails, and both files stay as they were.
    EXPECT_FALSE(ReplaceFileA(path.c_str(), replacement.c_str(), "backup", 0, nullptr, nullptr));
    EXPECT_EQ(dir.Names(), Names({"f", "new"}));
    // The replacement's contents go to f, and the name "new" disappears.
    EXPECT_TRUE(ReplaceFileA(path.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(dir.Names(), Names({"f"}));
}

} // namespace

// Names are ANSI (Windows-1252) in the program and UTF-8 on disk.
TEST_F(LayerFilesTest, NamesAreAnsiInTheProgramAndUtf8OnDisk)
{
    // onDisk holds the name as UTF-8 bytes and ansi holds the same name as Windows-1252 bytes, so
    // the layer must find the UTF-8 file through the ANSI name.
    const std::string onDisk = dir.File("caf\xC3\xA9.eng"), ansi = dir.File("caf\xE9.eng");
    ASSERT_TRUE(WriteBytes(onDisk, "data"));
    EXPECT_EQ(GetFileAttributesA(ansi.c_str()), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = Open(ansi, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 4u);
    CloseHandle(file);

    const std::string moved = dir.File("\x80.eng");
    // The moved name is a single ANSI byte; the folder listing shows it as the multi-byte UTF-8
    // name it becomes on disk.
    EXPECT_TRUE(MoveFileExA(ansi.c_str(), moved.c_str(), 0));
    EXPECT_EQ(dir.Names(), Names{"\xE2\x82\xAC.eng"});
    // Deleting through the ANSI name removes the UTF-8 entry, which leaves the folder empty.
    EXPECT_TRUE(DeleteFileA(moved.c_str()));
    EXPECT_TRUE(dir.Names().empty());
}
