/*
 * Helpers for tests that touch the real file system. Scoped objects change process or folder state
 * (a temporary directory, an environment variable, the umask, a folder's append-only flag) and
 * restore it in their destructors. Free functions read and write whole files, run a shell command,
 * and report modes and inode flags. ScopedAppendOnly goes through InodeFlags and SetInodeFlags so
 * that only the append bit changes. When the tests run as root, AsUnprivilegedUser forks, gives
 * the child a fresh state folder owned by kUnprivilegedId, and turns the child's exit status into
 * a result for the calling test.
 */
#include "test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testfiles {

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    // mkdtemp rewrites the trailing XXXXXX in place, so pattern must be a writable buffer ending
    // in those six characters; an unset or empty TMPDIR falls back to /tmp.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lexivane-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps remove_all from throwing inside a destructor; whatever cannot
    // be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string &name) const
{
    return path_ + "/" + name;
}

std::vector<std::string> TempDir::Names() const
{
    return NamesIn(path_);
}

std::vector<std::string> NamesIn(const std::string &folder)
{
    std::vector<std::string> names;
    // With the error_code overload, a missing or unreadable folder gives an end iterator, so the
    // result is an empty list rather than an exception.
    std::error_code missing;
    for (const auto &entry : std::filesystem::directory_iterator(folder, missing))
        names.push_back(entry.path().filename().string());
    // directory_iterator yields entries in no set order, so sorting lets tests compare against a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name)
{
    // The old value is copied before setenv runs, because the pointer getenv returned may not stay
    // valid once the environment changes.
    const char *old = std::getenv(name);
    if (old != nullptr)
        old_ = old;
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    // An empty old_ means the variable was unset before, so it is removed again rather than set to
    // an empty string.
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// umask returns the previous mask, and the initializer keeps it for the destructor.
ScopedUmask::ScopedUmask(unsigned mask) : old_(umask(static_cast<mode_t>(mask))) {}

ScopedUmask::~ScopedUmask()
{
    umask(static_cast<mode_t>(old_));
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

bool WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Testing the stream after close catches a failed open, a failed write and a failed final
    // flush, since each of these leaves the stream in a failed state.
    return static_cast<bool>(out);
}

std::optional<std::string> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses stop this line from parsing as a function declaration; the iterators
    // copy every byte, zeros included, up to end of file.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::string CommandOutput(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    // The exit status from pclose is discarded, so a failing command still yields whatever it
    // printed on stdout.
    pclose(pipe);
    return out;
}

int Permissions(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type; e.g. a
    // regular file with st_mode 0100644 gives 0644.
    return static_cast<int>(st.st_mode & 07777);
}

struct stat Lstat(const std::string &path)
{
    struct stat st {};
    // The lstat result is ignored: on failure st stays zero-initialized, which is how callers
    // recognize a missing name.
    lstat(path.c_str(), &st);
    return st;
}

std::optional<unsigned> InodeFlags(const std::string &path)
{
    // O_NOFOLLOW keeps the ioctl off a link's target, and O_NONBLOCK keeps the open from waiting
    // on a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    int flags = 0; // the kernel moves an int, whatever the request's type says
    bool read = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    close(fd);
    return read ? std::optional<unsigned>(static_cast<unsigned>(flags)) : std::nullopt;
}

bool SetInodeFlags(const std::string &path, unsigned flags)
{
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    int value = static_cast<int>(flags);
    bool set = ioctl(fd, FS_IOC_SETFLAGS, &value) == 0;
    close(fd);
    return set;
}

ScopedAppendOnly::ScopedAppendOnly(const std::string &folder) : folder_(folder), made_(false)
{
    std::optional<unsigned> flags = InodeFlags(folder);
    // Reading the flags first and ORing in FS_APPEND_FL keeps every other flag; if either step
    // fails, made_ stays false.
    made_ = flags && SetInodeFlags(folder, *flags | FS_APPEND_FL);
}

ScopedAppendOnly::~ScopedAppendOnly()
{
    Undo();
}

void ScopedAppendOnly::Undo()
{
    std::optional<unsigned> flags = InodeFlags(folder_);
    // Only an attribute this object set is cleared, and made_ is reset so that the destructor
    // after an explicit Undo does nothing.
    if (made_ && flags)
        SetInodeFlags(folder_, *flags & ~static_cast<unsigned>(FS_APPEND_FL));
    made_ = false;
}

int BindSocket(const std::string &path)
{
    sockaddr_un address{};
    // sun_path must hold the path plus its terminating zero, so a path of sizeof sun_path
    // characters or more is refused before any socket is created.
    if (path.size() >= sizeof address.sun_path)
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // Closing on failure means a result of -1 leaves no descriptor open.
        close(fd);
        return -1;
    }
    return fd;
}

bool Privileged()
{
    return geteuid() == 0;
}

void AsUnprivilegedUser(const std::function<void()> &body)
{
    // A process that is not root already runs unprivileged, so the body runs in place.
    if (!Privileged()) {
        body();
        return;
    }
    // The user's own state folder, where a save may keep a recovery copy.
    TempDir state;
    // The state folder is made by root and handed to the unprivileged id so that the child can
    // still write in it after dropping root.
    ASSERT_EQ(chown(state.Path().c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        // Groups are given up before the uid, because after setuid the process may no longer
        // change them.
        if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0) {
            fprintf(stderr, "cannot become an unprivileged user\n");
            _exit(2);
        }
        body();
        fflush(nullptr);
        // _exit skips the destructors and exit handlers copied from the parent, such as removing
        // the TempDir; the exit code tells the parent whether any check failed.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A death by signal, or any nonzero exit, including 2 for a failed privilege drop, fails the
    // calling test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged part failed (see its output above), status " << status;
}

} // namespace testfiles
