// The layer's hooks that fail a file call or end the process at one, and the
// file size limit, which fails a write as a full disk would.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "file_faults.h"
#include "test_files.h"
#include "windows_api.h"
#include "winlayer_files_fixture.h"

using layer::FileOp;
using testfiles::ReadBytes;

namespace {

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
