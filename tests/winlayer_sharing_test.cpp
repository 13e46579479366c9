// Share modes: which second open of a file the first one lets through, here or
// in another process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"
#include "windows_api.h"
#include "winlayer_files_fixture.h"

using testfiles::ReadBytes;
using testfiles::WriteBytes;

namespace {

// A handle of a file held open by a child process until the object goes.
class HandleInChild {
public:
    // Forks a child that opens the file with the given access and share mode and reports through
    // the ready pipe whether it did. The child then keeps the handle until the release pipe
    // reaches end of file. If a pipe or the fork fails, no handle is held and Opened() gives
    // false.
    HandleInChild(const std::string &path, DWORD access, DWORD share)
    {
        if (pipe(ready_) != 0 || pipe(release_) != 0)
            return;
        // Empties every stdio buffer so the child starts with none pending.
        fflush(nullptr);
        child_ = fork();
        if (child_ == 0) {
            // The child drops its copy of the release pipe's write end; otherwise that copy would
            // keep the read below from ever seeing end of file.
            close(release_[1]);
            HANDLE file =
                CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            char answer = file != INVALID_HANDLE_VALUE ? 'y' : 'n';
            // The read returns only once the parent closes release_[1] in the destructor; _exit
            // runs no atexit handlers and flushes no stdio buffers.
            if (write(ready_[1], &answer, 1) != 1 || read(release_[0], &answer, 1) < 0)
                _exit(2);
            _exit(0);
        }
        char answer = 'n';
        // True only when the fork succeeded and the child answered 'y'; a failed fork skips the
        // read.
        opened_ = child_ > 0 && read(ready_[0], &answer, 1) == 1 && answer == 'y';
    }
    // Closing the release write end first lets the child's read end and the child exit, and
    // waiting after that closes the child's handle before the test's next open; waiting first
    // would block forever.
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
    // Each row gives the first open, the second open and whether the second succeeds. In the third
    // row the first handle writes but the second shares only reading, so it fails. In the fourth
    // the first only reads and shares all, and the second's read sharing covers it, so it opens.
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
        // Each row runs twice: first with the first handle in this process, then with it held by a
        // forked child.
        for (bool inChild : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case " << row << (inChild ? " held by a child" : " held here"));
            HANDLE first = INVALID_HANDLE_VALUE;
            std::optional<HandleInChild> child;
            if (inChild) {
                child.emplace(path, c.firstAccess, c.firstShare);
                // If this assertion returns, child's destructor still releases and reaps the
                // child.
                ASSERT_TRUE(child->Opened());
            } else {
                first = CreateFileA(path.c_str(), c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(first, INVALID_HANDLE_VALUE);
            }
            HANDLE second =
                CreateFileA(path.c_str(), c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
            if (second == INVALID_HANDLE_VALUE) {
                // A refused open must report a sharing violation, not some other error.
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            } else {
                EXPECT_TRUE(CloseHandle(second));
            }
            // In the child case first stays invalid; the child's handle ends when child goes out
            // of scope at the end of the iteration.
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
    // The first handle shares nothing, so even a read open that shares all is refused.
    EXPECT_EQ(CreateFileA(path.c_str(), kRead, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    // Refused before it empties the file.
    EXPECT_EQ(CreateFileA(path.c_str(), kWrite, kShareAll, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The refused CREATE_ALWAYS left the contents as they were.
    EXPECT_EQ(ReadBytes(path), "data");
    EXPECT_TRUE(CloseHandle(first));
    // With the first handle closed, the same kind of CREATE_ALWAYS open succeeds and truncates the
    // file.
    HANDLE second = CreateFileA(path.c_str(), kBoth, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_TRUE(CloseHandle(second));

    // Other kinds of file are not shared.
    HANDLE null = CreateFileA("/dev/null", kBoth, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    // /dev/null is not a regular file, so a second exclusive open succeeds.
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
    // The rename and the delete succeed although the open handle shares nothing, and the handle
    // still closes afterwards.
    EXPECT_TRUE(MoveFileExA(path.c_str(), dir.File("moved").c_str(), 0));
    EXPECT_TRUE(DeleteFileA(dir.File("moved").c_str()));
    EXPECT_TRUE(CloseHandle(file));
}

} // namespace
