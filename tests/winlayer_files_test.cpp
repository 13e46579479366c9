// The file functions of our layer, as the reader and writer rely on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "file_faults.h"
#include "file_paths.h"
#include "test_files.h"
#include "windows_api.h"

using layer::FileOp;
using testfiles::Permissions;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Names = std::vector<std::string>;

namespace {

// The file's ACL as getfacl prints it, without the header or effective rights.
std::string Acl(const std::string &path)
{
    return testfiles::CommandOutput("getfacl -cpE '" + path + "' 2>/dev/null");
}

class LayerFilesTest : public ::testing::Test {
protected:
    void SetUp() override { layer::ClearFileFaults(); }
    void TearDown() override
    {
        layer::ClearFileFaults();
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    HANDLE Open(const std::string &name, DWORD access, DWORD creation, HANDLE templateFile = nullptr)
    {
        return CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                           templateFile);
    }

    // Writes bytes through a new handle; false if any step fails.
    bool Put(const std::string &name, const std::string &bytes, DWORD creation)
    {
        HANDLE file = Open(name, GENERIC_WRITE, creation);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
        return CloseHandle(file) && ok;
    }

    testfiles::TempDir dir;
    std::string path = dir.File("f");
};

TEST_F(LayerFilesTest, CreationModes)
{
    EXPECT_EQ(Open(path, GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(Put(path, "x", OPEN_EXISTING));
    EXPECT_EQ(dir.Names(), Names());

    EXPECT_TRUE(Put(path, "first", CREATE_NEW));
    EXPECT_FALSE(Put(path, "second", CREATE_NEW));
    EXPECT_EQ(ReadBytes(path), "first");
    EXPECT_TRUE(Put(path, "ab", CREATE_ALWAYS));
    EXPECT_EQ(ReadBytes(path), "ab") << "CREATE_ALWAYS truncates";
    EXPECT_TRUE(Put(path, "X", OPEN_EXISTING));
    EXPECT_EQ(ReadBytes(path), "Xb") << "OPEN_EXISTING keeps the rest";

    // A directory is no file, whatever the access.
    EXPECT_EQ(Open(dir.Path(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(dir.Path(), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(dir.Path(), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
}

TEST_F(LayerFilesTest, AccessDecidesWhatAHandleMayDo)
{
    ASSERT_TRUE(WriteBytes(path, "abc"));
    char buffer[8];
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
    EXPECT_TRUE(ReadFile(both, buffer, 1, &count, nullptr));
    EXPECT_TRUE(WriteFile(both, "Z", 1, &count, nullptr));
    EXPECT_TRUE(CloseHandle(both));
    EXPECT_EQ(ReadBytes(path), "aZc");
}

TEST_F(LayerFilesTest, ReadsAndWritesWholeCountsAndStopsAtTheEnd)
{
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(Put(path, big, CREATE_NEW));

    HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), big.size());
    std::string back(big.size() + 100, '?');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(file, back.data(), static_cast<DWORD>(back.size()), &got, nullptr));
    EXPECT_EQ(got, big.size());
    EXPECT_EQ(back.substr(0, got), big);
    EXPECT_TRUE(ReadFile(file, back.data(), 10, &got, nullptr));
    EXPECT_EQ(got, 0u) << "at the end";
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(LayerFilesTest, SizeAboveFourGigabytesHasAHighPart)
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    bool sparse = ftruncate(fd, 0x140000123LL) == 0;
    close(fd);
    if (!sparse)
        GTEST_SKIP() << "no sparse file of 5 GiB here";
    HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 0;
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
    const HANDLE bad[] = {nullptr, INVALID_HANDLE_VALUE, closed, &local};
    for (HANDLE handle : bad) {
        char buffer[4];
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
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    for (HANDLE templateFile : {closed, static_cast<HANDLE>(&local)})
        EXPECT_EQ(Open(dir.File("new"), GENERIC_WRITE, CREATE_NEW, templateFile), INVALID_HANDLE_VALUE);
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
    const HANDLE bad[] = {nullptr, INVALID_HANDLE_VALUE, closed, &local};
    for (const auto &call : calls) {
        for (HANDLE handle : bad) {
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
    testfiles::ScopedUmask mask(0222);
    ASSERT_TRUE(WriteBytes(path, "model"));
    ASSERT_EQ(chmod(path.c_str(), 0646), 0);
    if (testfiles::Privileged()) {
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
        HANDLE file = Open(name, GENERIC_WRITE, name == made ? CREATE_NEW : CREATE_ALWAYS, model);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        EXPECT_TRUE(WriteFile(file, "x", 1, nullptr, nullptr)) << "the creator may write";
        EXPECT_TRUE(CloseHandle(file));
    }
    EXPECT_EQ(Permissions(made), 0600);
    EXPECT_EQ(Permissions(always), 0600);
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
    ASSERT_EQ(system(("setfacl -d -m u:bin:rw,g::rwx,o::r " + shared).c_str()), 0);
    HANDLE file = Open(shared + "/new", GENERIC_WRITE, CREATE_NEW, model);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    const std::string acl = Acl(shared + "/new");
    EXPECT_NE(acl.find("user:bin:rw-\n"), std::string::npos) << acl;
    EXPECT_NE(acl.find("mask::---\n"), std::string::npos) << acl;
    EXPECT_NE(acl.find("other::---\n"), std::string::npos) << acl;

    EXPECT_TRUE(CloseHandle(model));
    testfiles::ScopedUmask plainMask(022);
    EXPECT_TRUE(Put(dir.File("plain"), "", CREATE_NEW));
    EXPECT_EQ(Permissions(dir.File("plain")), 0644) << "without a template the umask decides";
    if (!testfiles::Privileged())
        GTEST_SKIP() << "that the template's owner is not copied was not checked: only the superuser can give the "
                        "template another owner";
}

TEST_F(LayerFilesTest, MoveDeleteAndAttributes)
{
    const std::string other = dir.File("other");
    ASSERT_TRUE(WriteBytes(path, "mine"));
    ASSERT_TRUE(WriteBytes(other, "theirs"));
    EXPECT_FALSE(MoveFileExA(path.c_str(), other.c_str(), 0));
    EXPECT_EQ(ReadBytes(other), "theirs");
    EXPECT_TRUE(MoveFileExA(path.c_str(), other.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadBytes(other), "mine");
    EXPECT_EQ(dir.Names(), Names({"other"}));
    EXPECT_FALSE(MoveFileExA(path.c_str(), other.c_str(), MOVEFILE_REPLACE_EXISTING)) << "no source";
    EXPECT_FALSE(MoveFileExA(other.c_str(), dir.Path().c_str(), MOVEFILE_REPLACE_EXISTING)) << "onto a directory";

    // A bare name: the directory to sync is the current one.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    EXPECT_TRUE(MoveFileExA("other", "f", MOVEFILE_WRITE_THROUGH));
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(ReadBytes(path), "mine");

    EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesA(dir.Path().c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA(other.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(DeleteFileA(dir.Path().c_str()));
    EXPECT_EQ(dir.Names(), Names());
}

// The answers a save goes by: what kind of file a handle has, how many names
// it has, where it finally is, and why an open failed.
TEST_F(LayerFilesTest, KindNamesAndFinalPathOfAnOpenFile)
{
    ASSERT_TRUE(WriteBytes(path, "data"));
    ASSERT_EQ(symlink("f", dir.File("link").c_str()), 0);
    ASSERT_EQ(link(path.c_str(), dir.File("second").c_str()), 0);
    HANDLE file = Open(dir.File("link"), GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    EXPECT_EQ(info.nNumberOfLinks, 2u);
    EXPECT_EQ(info.nFileSizeLow, 4u);
    EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);

    char real[4096];
    ASSERT_NE(realpath(path.c_str(), real), nullptr);
    const DWORD length = static_cast<DWORD>(strlen(real));
    char buffer[MAX_PATH];
    memset(buffer, 'x', sizeof buffer);
    // Too small: the size needed with the zero, and nothing written.
    EXPECT_EQ(GetFinalPathNameByHandleA(file, buffer, length, 0), length + 1);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetFinalPathNameByHandleA(file, buffer, length + 1, 0), length);
    EXPECT_STREQ(buffer, real);
    EXPECT_TRUE(CloseHandle(file));

    // A name the code page cannot hold has no ANSI final path.
    const std::string cyrillic = dir.File("\xd0\xb6.eng");
    ASSERT_TRUE(WriteBytes(cyrillic, ""));
    ASSERT_EQ(symlink(cyrillic.c_str(), dir.File("to-cyrillic").c_str()), 0);
    file = Open(dir.File("to-cyrillic"), GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFinalPathNameByHandleA(file, buffer, sizeof buffer, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_TRUE(CloseHandle(file));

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
    EXPECT_EQ(Open(dir.File("dangling"), GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << "a link that leads nowhere is a taken name";
    EXPECT_EQ(Open(dir.Path(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(LayerFilesTest, PointerEndOfFileAndReplace)
{
    ASSERT_TRUE(WriteBytes(path, "0123456789"));
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(ReadBytes(path), "0123");
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 3u);
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(file, 6, &high, FILE_BEGIN), 6u);
    EXPECT_EQ(high, 0);
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(ReadBytes(path), std::string("0123\0\0", 6)) << "a longer end fills with zeros";
    EXPECT_EQ(SetFilePointer(file, -7, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_TRUE(CloseHandle(file));

    const std::string replacement = dir.File("new");
    ASSERT_TRUE(WriteBytes(replacement, "new"));
    EXPECT_FALSE(ReplaceFileA(dir.File("missing").c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(ReplaceFileA(path.c_str(), replacement.c_str(), "backup", 0, nullptr, nullptr));
    EXPECT_EQ(dir.Names(), Names({"f", "new"}));
    EXPECT_TRUE(ReplaceFileA(path.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(dir.Names(), Names({"f"}));
}

// The hook fails the chosen call once and counts calls.
TEST_F(LayerFilesTest, FaultHookFailsTheNthCallOnce)
{
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD count = 0;
    layer::FailFileOp(FileOp::Write, 2);
    EXPECT_TRUE(WriteFile(file, "abcd", 4, &count, nullptr));
    EXPECT_FALSE(WriteFile(file, "efgh", 4, &count, nullptr));
    EXPECT_EQ(count, 2u) << "half written before the failure";
    EXPECT_TRUE(WriteFile(file, "ij", 2, &count, nullptr));
    layer::FailFileOp(FileOp::Write, 1, true);
    EXPECT_TRUE(WriteFile(file, "klmn", 4, &count, nullptr));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(layer::FileOpCalls(FileOp::Write), 4);
    EXPECT_EQ(ReadBytes(path), "abcdefijkl");

    // The writer is still open: the reader must share writing with it.
    HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    char buffer[16];
    layer::FailFileOp(FileOp::Read, 1, true);
    EXPECT_TRUE(ReadFile(reader, buffer, 10, &count, nullptr));
    EXPECT_EQ(count, 5u);
    layer::FailFileOp(FileOp::Read, 1);
    EXPECT_FALSE(ReadFile(reader, buffer, 10, &count, nullptr));
    EXPECT_EQ(count, 0u);
    layer::FailFileOp(FileOp::Size, 1);
    EXPECT_EQ(GetFileSize(reader, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetFileSize(reader, nullptr), 10u);
    layer::FailFileOp(FileOp::Flush, 1);
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_TRUE(FlushFileBuffers(file));

    layer::FailFileOp(FileOp::Close, 1);
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(layer::OpenFileHandles(), 1) << "released all the same";
    EXPECT_TRUE(CloseHandle(reader));

    layer::FailFileOp(FileOp::Create, 1);
    EXPECT_EQ(Open(dir.File("g"), GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
    layer::FailFileOp(FileOp::Move, 1);
    EXPECT_FALSE(MoveFileExA(path.c_str(), dir.File("g").c_str(), 0));
    layer::FailFileOp(FileOp::Delete, 1);
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(dir.Names(), Names({"f"}));
    EXPECT_EQ(layer::FileOpCalls(FileOp::Create), 3);
}

// The names a search finds, sorted, or the error that ended it at once.
struct Found {
    std::vector<std::string> names;
    DWORD error;
};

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
    found.error = GetLastError();
    EXPECT_TRUE(FindClose(find));
    std::sort(found.names.begin(), found.names.end());
    return found;
}

TEST_F(LayerFilesTest, FindListsTheNamesThatMatchThePattern)
{
    for (const char *name : {"a.eng", "b.eng", "ab.txt", "[x].eng", "caf\xC3\xA9.eng"})
        ASSERT_TRUE(WriteBytes(dir.File(name), "12345"));
    ASSERT_EQ(mkdir(dir.File("sub.eng").c_str(), 0755), 0);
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
    EXPECT_EQ(Search(dir.File("missing/*")).error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(LayerFilesTest, FindDescribesEachKindOfName)
{
    ASSERT_TRUE(WriteBytes(path, "12345"));
    ASSERT_TRUE(WriteBytes(dir.File("ro"), ""));
    ASSERT_EQ(chmod(dir.File("ro").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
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
        memset(&data, 'x', sizeof data);
        HANDLE find = FindFirstFileA(dir.File(c.name).c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        EXPECT_STREQ(data.cFileName, c.name);
        EXPECT_EQ(data.dwFileAttributes, c.attributes);
        EXPECT_EQ(data.nFileSizeLow, c.size);
        EXPECT_EQ(data.nFileSizeHigh, 0u);
        EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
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
    EXPECT_FALSE(CloseHandle(find)) << "a find handle is no file handle";
    EXPECT_EQ(GetFileSize(find, nullptr), INVALID_FILE_SIZE);
    EXPECT_TRUE(FindClose(find));

    HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    int local = 0;
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, find, file, static_cast<HANDLE>(&local)}) {
        EXPECT_FALSE(FindNextFileA(bad, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(FindClose(bad));
    }
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(local, 0);
}

TEST_F(LayerFilesTest, CreateDirectory)
{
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
    EXPECT_FALSE(CreateDirectoryA(dir.File("no/sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(CreateDirectoryA(dir.File("\x80").c_str(), nullptr));
    EXPECT_EQ(dir.Names(), Names({"f", "sub", "\xE2\x82\xAC"}));
}

// Sets or removes environment variables until the object goes.
class ScopedEnvironment {
public:
    void Set(const char *name, const char *value)
    {
        const char *old = getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST(LayerFilesEnvironment, ReturnsLengthsAsWindowsDoes)
{
    ScopedEnvironment environment;
    environment.Set("LEXIVANE_TEST_VAR", "caf\xC3\xA9");
    environment.Set("LEXIVANE_TEST_ABSENT", nullptr);
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetEnvironmentVariableA("LEXIVANE_TEST_VAR", buffer, 4), 5u) << "the size needed, with the zero";
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetEnvironmentVariableA("LEXIVANE_TEST_VAR", nullptr, 0), 5u);
    EXPECT_EQ(GetEnvironmentVariableA("LEXIVANE_TEST_VAR", buffer, 5), 4u) << "the length, without the zero";
    EXPECT_STREQ(buffer, "caf\xE9");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetEnvironmentVariableA("LEXIVANE_TEST_ABSENT", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(LayerFilesEnvironment, LocalAppDataFallsBackToTheStateFolder)
{
    const struct {
        const char *local, *state, *home;
        const char *expected; // nullptr: absent
    } cases[] = {
        {"/win/local", "/xdg/state", "/home/u", "/win/local"},
        {nullptr, "/xdg/state", "/home/u", "/xdg/state"},
        {nullptr, "relative/state", "/home/u", "/home/u/.local/state"},
        {nullptr, "", "/home/u", "/home/u/.local/state"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/state"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.state != nullptr ? c.state : "-") + " " + (c.home != nullptr ? c.home : "-"));
        ScopedEnvironment environment;
        environment.Set("LOCALAPPDATA", c.local);
        environment.Set("XDG_STATE_HOME", c.state);
        environment.Set("HOME", c.home);
        char buffer[64] = "";
        DWORD length = GetEnvironmentVariableA("LOCALAPPDATA", buffer, sizeof buffer);
        if (c.expected == nullptr) {
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
        } else {
            EXPECT_EQ(length, strlen(c.expected));
            EXPECT_STREQ(buffer, c.expected);
        }
    }
}

volatile sig_atomic_t alarms = 0;

// A signal that arrives while it sleeps does not cut the sleep short.
TEST(LayerFilesSleep, SleepsOnOverASignal)
{
    struct sigaction action {
    }, old{};
    action.sa_handler = [](int) { alarms = alarms + 1; };
    ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0); // no SA_RESTART: nanosleep is interrupted
    struct itimerval timer {};
    timer.it_value.tv_usec = 5000;
    struct timespec before, after;
    clock_gettime(CLOCK_MONOTONIC, &before);
    ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
    Sleep(40);
    clock_gettime(CLOCK_MONOTONIC, &after);
    sigaction(SIGALRM, &old, nullptr);
    long elapsedMs = (after.tv_sec - before.tv_sec) * 1000 + (after.tv_nsec - before.tv_nsec) / 1000000;
    EXPECT_EQ(alarms, 1);
    EXPECT_GE(elapsedMs, 40);
}

// A handle of a file held open by a child process until the object goes.
class HandleInChild {
public:
    HandleInChild(const std::string &path, DWORD access, DWORD share)
    {
        if (pipe(ready_) != 0 || pipe(release_) != 0)
            return;
        fflush(nullptr);
        child_ = fork();
        if (child_ == 0) {
            close(release_[1]);
            HANDLE file =
                CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            char answer = file != INVALID_HANDLE_VALUE ? 'y' : 'n';
            if (write(ready_[1], &answer, 1) != 1 || read(release_[0], &answer, 1) < 0)
                _exit(2);
            _exit(0);
        }
        char answer = 'n';
        opened_ = child_ > 0 && read(ready_[0], &answer, 1) == 1 && answer == 'y';
    }
    ~HandleInChild()
    {
        close(release_[1]);
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
        close(release_[0]);
        close(ready_[0]);
        close(ready_[1]);
    }
    bool Opened() const { return opened_; }

private:
    int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool opened_ = false;
};

const DWORD kRead = GENERIC_READ, kWrite = GENERIC_WRITE, kBoth = GENERIC_READ | GENERIC_WRITE;
const DWORD kShareRead = FILE_SHARE_READ, kShareWrite = FILE_SHARE_WRITE,
            kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The second open succeeds only when each handle's access is shared by the
// other, whether the first is held here or by another process.
TEST_F(LayerFilesTest, ShareModesDecideWhetherASecondOpenSucceeds)
{
    ASSERT_TRUE(WriteBytes(path, "data"));
    const struct {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool opens;
    } cases[] = {
        {kBoth, kShareRead, kBoth, kShareRead, false},
        {kRead, kShareRead, kRead, kShareRead, true},
        {kWrite, kShareAll, kRead, kShareRead, false},
        {kRead, kShareAll, kWrite, kShareRead, true},
        {kRead, kShareRead, kWrite, kShareAll, false},
        {kRead, 0, kRead, kShareAll, false},
        {kRead, kShareAll, kRead, 0, false},
        {kWrite, kShareWrite, kWrite, kShareWrite, true},
        {kWrite, kShareWrite, kRead, kShareAll, false},
        {kBoth, kShareAll, kBoth, kShareAll, true},
        {kRead, FILE_SHARE_DELETE, kRead, kShareAll | FILE_SHARE_DELETE, false},
    };
    int row = 0;
    for (const auto &c : cases) {
        for (bool inChild : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case " << row << (inChild ? " held by a child" : " held here"));
            HANDLE first = INVALID_HANDLE_VALUE;
            std::optional<HandleInChild> child;
            if (inChild) {
                child.emplace(path, c.firstAccess, c.firstShare);
                ASSERT_TRUE(child->Opened());
            } else {
                first = CreateFileA(path.c_str(), c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(first, INVALID_HANDLE_VALUE);
            }
            HANDLE second =
                CreateFileA(path.c_str(), c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
            if (second == INVALID_HANDLE_VALUE) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            } else {
                EXPECT_TRUE(CloseHandle(second));
            }
            if (first != INVALID_HANDLE_VALUE) {
                EXPECT_TRUE(CloseHandle(first));
            }
        }
        ++row;
    }
}

TEST_F(LayerFilesTest, ClosingAHandleEndsWhatItDenies)
{
    ASSERT_TRUE(WriteBytes(path, "data"));
    HANDLE first = CreateFileA(path.c_str(), kBoth, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(path.c_str(), kRead, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    // Refused before it empties the file.
    EXPECT_EQ(CreateFileA(path.c_str(), kWrite, kShareAll, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadBytes(path), "data");
    EXPECT_TRUE(CloseHandle(first));
    HANDLE second = CreateFileA(path.c_str(), kBoth, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_TRUE(CloseHandle(second));

    // Other kinds of file are not shared.
    HANDLE null = CreateFileA("/dev/null", kBoth, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    HANDLE again = CreateFileA("/dev/null", kBoth, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_TRUE(CloseHandle(null));
}

// Renaming and deleting are never refused for sharing.
TEST_F(LayerFilesTest, MovesAndDeletesIgnoreShareModes)
{
    ASSERT_TRUE(WriteBytes(path, "data"));
    HANDLE file = CreateFileA(path.c_str(), kBoth, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MoveFileExA(path.c_str(), dir.File("moved").c_str(), 0));
    EXPECT_TRUE(DeleteFileA(dir.File("moved").c_str()));
    EXPECT_TRUE(CloseHandle(file));
}

// FILE_FLAG_OPEN_REPARSE_POINT: a link anywhere in the name stops the open,
// and nothing is created or emptied; the walk that stands in for openat2 on
// older kernels does the same.
TEST_F(LayerFilesTest, NoLinkIsFollowedWhenTheFlagAsks)
{
    const std::string real = dir.File("real");
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    ASSERT_TRUE(WriteBytes(real + "/f", "data"));
    ASSERT_EQ(symlink("f", (real + "/link").c_str()), 0);
    ASSERT_EQ(symlink("real", dir.File("linkdir").c_str()), 0);
    const struct {
        const char *name;
        DWORD creation;
        bool opens;
    } cases[] = {
        {"real/f", OPEN_EXISTING, true},       {"real/link", OPEN_EXISTING, false}, {"real/link", CREATE_NEW, false},
        {"real/link", CREATE_ALWAYS, false},   {"linkdir/f", OPEN_EXISTING, false}, {"linkdir/new", CREATE_NEW, false},
        {"linkdir/new", CREATE_ALWAYS, false}, {"real/new", CREATE_NEW, true},
    };
    for (bool walk : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (walk ? " walked" : ""));
            const std::string name = dir.File(c.name);
            bool opened;
            if (walk) {
                int flags = O_RDWR | (c.creation == CREATE_NEW      ? O_CREAT | O_EXCL
                                      : c.creation == CREATE_ALWAYS ? O_CREAT | O_TRUNC
                                                                    : 0);
                int fd = layer::WalkWithoutLinks(name.c_str(), flags, 0600);
                opened = fd >= 0;
                if (opened) {
                    close(fd);
                } else {
                    EXPECT_TRUE(errno == ELOOP || (errno == EEXIST && c.creation == CREATE_NEW)) << errno;
                }
            } else {
                HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.creation,
                                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
                opened = file != INVALID_HANDLE_VALUE;
                if (opened) {
                    EXPECT_TRUE(CloseHandle(file));
                } else {
                    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_STOPPED_ON_SYMLINK));
                }
            }
            EXPECT_EQ(opened, c.opens);
            EXPECT_EQ(ReadBytes(real + "/f"), "data");
            if (!c.opens) {
                EXPECT_EQ(Permissions(real + "/new"), -1) << "nothing created at the link's target";
            }
        }
        unlink((real + "/new").c_str());
    }

    // Without the flag links are followed; a relative name walks from the current folder.
    HANDLE file = Open(dir.File("linkdir/link"), GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    int through = layer::WalkWithoutLinks("linkdir/f", O_RDONLY, 0);
    int error = errno;
    int plain = layer::WalkWithoutLinks("real//f", O_RDONLY, 0);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(through, -1);
    EXPECT_EQ(error, ELOOP);
    EXPECT_GE(plain, 0);
    close(plain);
}

// What ReplaceFileA is to keep of a file: owner, group, mode, ACL and every
// extended attribute this process can see, values in hexadecimal.
std::string MetadataOf(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "missing";
    char line[64];
    snprintf(line, sizeof line, "owner %u:%u mode %04o\n", static_cast<unsigned>(st.st_uid),
             static_cast<unsigned>(st.st_gid), static_cast<unsigned>(st.st_mode & 07777));
    std::string out = line + Acl(path);
    char names[4096];
    ssize_t length = llistxattr(path.c_str(), names, sizeof names);
    std::vector<std::string> sorted;
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(strlen(names + at)) + 1)
        sorted.push_back(names + at);
    std::sort(sorted.begin(), sorted.end());
    for (const std::string &name : sorted) {
        unsigned char value[1024];
        ssize_t size = lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
        out += name + "=";
        for (ssize_t i = 0; i < size; ++i) {
            snprintf(line, sizeof line, "%02x", value[i]);
            out += line;
        }
        out += "\n";
    }
    return out;
}

bool Shell(const std::string &command)
{
    return system(command.c_str()) == 0;
}

bool SetAttribute(const std::string &path, const char *name, const std::string &value)
{
    return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// A replacement made as a save makes it: private, under the replaced file as
// its template, holding new bytes.
bool MakeReplacement(const std::string &replaced, const std::string &replacement)
{
    HANDLE model = CreateFileA(replaced.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (model == INVALID_HANDLE_VALUE)
        return false;
    HANDLE file = CreateFileA(replacement.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, model);
    DWORD written = 0;
    bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, "new", 3, &written, nullptr) && written == 3;
    ok = file != INVALID_HANDLE_VALUE && CloseHandle(file) && ok;
    return CloseHandle(model) && ok;
}

// The replaced file's metadata, the ACL and attributes too, is what the file
// at its name has after the replace; what the replacement had of its own
// (an inherited ACL, attributes) is gone.
TEST_F(LayerFilesTest, ReplaceKeepsTheReplacedFilesMetadata)
{
    const unsigned daemonGroup = 1; // the usual group `daemon`; bin is user 2
    const struct {
        const char *what;
        bool needsRoot;
        std::function<bool(const std::string &folder, const std::string &replaced)> prepare;
        std::function<bool(const std::string &replacement)> touchReplacement;
    } cases[] = {
        {"an ACL with a mask", true,
         [&](const std::string &, const std::string &replaced) {
             return chown(replaced.c_str(), 0, daemonGroup) == 0 && chmod(replaced.c_str(), 0640) == 0 &&
                    Shell("setfacl -m u:bin:rw '" + replaced + "'");
         },
         nullptr},
        {"a folder's default ACL, none on the file", false,
         [](const std::string &folder, const std::string &) { return Shell("setfacl -d -m u:bin:r '" + folder + "'"); },
         nullptr},
        {"user attributes", false,
         [](const std::string &, const std::string &replaced) {
             return SetAttribute(replaced, "user.kept", "one") && SetAttribute(replaced, "user.both", "replaced");
         },
         [](const std::string &replacement) {
             return SetAttribute(replacement, "user.both", "replacement") &&
                    SetAttribute(replacement, "user.own", "gone");
         }},
        {"setgid of another group", true,
         [&](const std::string &, const std::string &replaced) {
             return chown(replaced.c_str(), 0, daemonGroup) == 0 && chmod(replaced.c_str(), 02755) == 0;
         },
         nullptr},
        {"another owner", true,
         [](const std::string &, const std::string &replaced) {
             return chown(replaced.c_str(), testfiles::kUnprivilegedId, testfiles::kUnprivilegedId) == 0 &&
                    chmod(replaced.c_str(), 0664) == 0;
         },
         nullptr},
    };
    std::string notRun;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !testfiles::Privileged()) {
            notRun += std::string(notRun.empty() ? "" : "; ") + c.what;
            continue;
        }
        testfiles::TempDir folder;
        const std::string replaced = folder.File("t.eng"), replacement = folder.File("t.eng.new");
        ASSERT_TRUE(WriteBytes(replaced, "old"));
        ASSERT_TRUE(c.prepare(folder.Path(), replaced));
        ASSERT_TRUE(MakeReplacement(replaced, replacement));
        if (c.touchReplacement) {
            ASSERT_TRUE(c.touchReplacement(replacement));
        }
        const std::string before = MetadataOf(replaced);
        ASSERT_NE(MetadataOf(replacement), before) << "the replacement starts out different";

        EXPECT_TRUE(ReplaceFileA(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(MetadataOf(replaced), before);
        EXPECT_EQ(ReadBytes(replaced), "new");
        EXPECT_EQ(folder.Names(), Names({"t.eng"}));
    }
    if (!notRun.empty())
        GTEST_SKIP() << "not run, since only the superuser can give files to others: " << notRun;
}

// A link at either name stops the replace before anything changes.
TEST_F(LayerFilesTest, ReplaceRefusesLinks)
{
    const std::string replaced = dir.File("t.eng"), replacement = dir.File("new"), link = dir.File("link");
    ASSERT_TRUE(WriteBytes(replaced, "old"));
    ASSERT_TRUE(WriteBytes(replacement, "new"));
    ASSERT_EQ(chmod(replacement.c_str(), 0600), 0);
    const struct {
        const char *what;
        std::string linkTo, replacedName, replacementName;
    } cases[] = {
        {"replaced name is a link", replaced, link, replacement},
        {"replacement name is a link", replacement, replaced, link},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(symlink(c.linkTo.c_str(), link.c_str()), 0);
        const std::string replacedBefore = MetadataOf(replaced), replacementBefore = MetadataOf(replacement);
        EXPECT_FALSE(ReplaceFileA(c.replacedName.c_str(), c.replacementName.c_str(), nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_REMOVE_REPLACED));
        EXPECT_EQ(ReadBytes(replaced), "old");
        EXPECT_EQ(ReadBytes(replacement), "new");
        EXPECT_EQ(MetadataOf(replaced), replacedBefore);
        EXPECT_EQ(MetadataOf(replacement), replacementBefore);
        struct stat st;
        EXPECT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(unlink(link.c_str()), 0);
    }
}

// A file capability only a privileged process may set: the user cannot give
// it to the replacement, so the replace is refused and both files stay.
TEST_F(LayerFilesTest, ReplaceRefusesWhatItCannotGive)
{
    if (!testfiles::Privileged())
        GTEST_SKIP() << "only the superuser can put a capability on a file";
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string replaced = dir.File("t.eng"), replacement = dir.File("t.eng.new");
    ASSERT_TRUE(WriteBytes(replaced, "old"));
    ASSERT_EQ(chown(replaced.c_str(), testfiles::kUnprivilegedId, testfiles::kUnprivilegedId), 0);
    ASSERT_EQ(chmod(replaced.c_str(), 0755), 0);
    // vfs_cap_data, revision 2 (0x02000000) with the effective flag (1), then
    // the permitted and inheritable sets: CAP_NET_BIND_SERVICE permitted.
    const std::string capability = testfiles::Bytes({0x01, 0x00, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
                                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(SetAttribute(replaced, "security.capability", capability)) << strerror(errno);
    const std::string before = MetadataOf(replaced);
    ASSERT_NE(before.find("security.capability="), std::string::npos);

    testfiles::AsUnprivilegedUser([&] {
        ASSERT_TRUE(MakeReplacement(replaced, replacement));
        const std::string replacementBefore = MetadataOf(replacement);
        EXPECT_FALSE(ReplaceFileA(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(MetadataOf(replacement), replacementBefore);
    });
    EXPECT_EQ(MetadataOf(replaced), before);
    EXPECT_EQ(ReadBytes(replaced), "old");
    EXPECT_EQ(ReadBytes(replacement), "new");
    EXPECT_EQ(dir.Names(), Names({"t.eng", "t.eng.new"}));
}

// Runs body in a child process and answers how the child ended. The child's
// failures are reported in its output and make it exit with 1.
int InChild(const std::function<void()> &body)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        body();
        fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

// Past the file size limit a write or a new end fails as on a full disk, and
// the process goes on, its handling of SIGXFSZ as it was.
TEST_F(LayerFilesTest, TheFileSizeLimitIsAFullDisk)
{
    int status = InChild([&] {
        struct rlimit limit;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        limit.rlim_cur = 10;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_FALSE(WriteFile(file, "0123456789abcdef", 16, &written, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
        EXPECT_EQ(written, 10u) << "what fitted";
        EXPECT_EQ(SetFilePointer(file, 20, nullptr, FILE_BEGIN), 20u);
        EXPECT_FALSE(SetEndOfFile(file));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
        EXPECT_TRUE(CloseHandle(file));

        struct sigaction action;
        sigset_t mask, pending;
        ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
        EXPECT_FALSE(sigismember(&mask, SIGXFSZ));
        ASSERT_EQ(sigpending(&pending), 0);
        EXPECT_FALSE(sigismember(&pending, SIGXFSZ));
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadBytes(path), "0123456789");
}

// The crash hook ends the process at the chosen call and point, leaving the
// files as a crash there would.
TEST_F(LayerFilesTest, KillHookEndsTheProcessAtTheChosenCall)
{
    const std::string moved = dir.File("moved");
    // Five calls: create, two writes, close, move.
    auto run = [&] {
        HANDLE file = Open(path, GENERIC_WRITE, CREATE_NEW);
        WriteFile(file, "abcd", 4, nullptr, nullptr);
        WriteFile(file, "efgh", 4, nullptr, nullptr);
        CloseHandle(file);
        MoveFileExA(path.c_str(), moved.c_str(), 0);
    };
    run();
    ASSERT_EQ(layer::FileCallsSoFar(), 5);
    ASSERT_EQ(ReadBytes(moved), "abcdefgh");
    ASSERT_EQ(unlink(moved.c_str()), 0);

    using layer::KillPoint;
    const struct {
        int nth;
        KillPoint point;
        std::optional<std::string> atPath, atMoved;
    } cases[] = {
        {1, KillPoint::Before, std::nullopt, std::nullopt}, {1, KillPoint::After, "", std::nullopt},
        {2, KillPoint::Midway, "ab", std::nullopt},         {3, KillPoint::Before, "abcd", std::nullopt},
        {3, KillPoint::Midway, "abcdef", std::nullopt},     {3, KillPoint::After, "abcdefgh", std::nullopt},
        {5, KillPoint::Before, "abcdefgh", std::nullopt},   {5, KillPoint::Midway, std::nullopt, "abcdefgh"},
        {5, KillPoint::After, std::nullopt, "abcdefgh"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "call " << c.nth << " point " << static_cast<int>(c.point));
        int status = InChild([&] {
            layer::KillAtFileCall(c.nth, c.point);
            run();
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        EXPECT_EQ(ReadBytes(path), c.atPath);
        EXPECT_EQ(ReadBytes(moved), c.atMoved);
        unlink(path.c_str());
        unlink(moved.c_str());
    }
}

} // namespace

// Names are ANSI (Windows-1252) in the program and UTF-8 on disk.
TEST_F(LayerFilesTest, NamesAreAnsiInTheProgramAndUtf8OnDisk)
{
    const std::string onDisk = dir.File("caf\xC3\xA9.eng"), ansi = dir.File("caf\xE9.eng");
    ASSERT_TRUE(WriteBytes(onDisk, "data"));
    EXPECT_EQ(GetFileAttributesA(ansi.c_str()), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = Open(ansi, GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 4u);
    CloseHandle(file);

    const std::string moved = dir.File("\x80.eng");
    EXPECT_TRUE(MoveFileExA(ansi.c_str(), moved.c_str(), 0));
    EXPECT_EQ(dir.Names(), Names{"\xE2\x82\xAC.eng"});
    EXPECT_TRUE(DeleteFileA(moved.c_str()));
    EXPECT_TRUE(dir.Names().empty());
}
