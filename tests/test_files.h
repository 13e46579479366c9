// Files for tests: a fresh temporary directory per test, and whole-file
// reads and writes of raw bytes (held in std::string, zero bytes included).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace testfiles {

// A new empty directory under $TMPDIR (or /tmp), removed with its contents
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &Path() const { return path_; }
    // The path of name inside the directory.
    std::string File(const std::string &name) const;
    // The names in the directory, sorted.
    std::vector<std::string> Names() const;

private:
    std::string path_;
};

// Sets the process's file mode mask until the object goes.
class ScopedUmask {
public:
    explicit ScopedUmask(unsigned mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    unsigned old_;
};

// Sets an environment variable, or removes it when value is null, until the
// object goes.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value);
    ScopedEnv(const char *name, const std::string &value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> NamesIn(const std::string &folder);

// Bytes from a list of values, e.g. Bytes({0x06, 0x00, 0x41}).
std::string Bytes(std::initializer_list<int> values);

// Replaces the file's contents; false on any error.
bool WriteBytes(const std::string &path, const std::string &bytes);

// The file's contents, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::string &path);

// What a shell command prints on stdout.
std::string CommandOutput(const std::string &command);

// The file's permission bits (mode & 07777), or -1 when it does not exist.
int Permissions(const std::string &path);

// The inode flags of a file or folder (FS_IOC_GETFLAGS: FS_NODUMP_FL and the
// like), or nothing when they cannot be read.
std::optional<unsigned> InodeFlags(const std::string &path);

// Sets them (FS_IOC_SETFLAGS); false when the file system or the process may
// not.
bool SetInodeFlags(const std::string &path, unsigned flags);

// Makes a folder append-only (chattr +a: entries may be added, none removed
// or renamed) until the object goes, so that a temporary folder can still be
// removed after a failed check. Made() is false where the file system or the
// process cannot.
class ScopedAppendOnly {
public:
    explicit ScopedAppendOnly(const std::string &folder);
    ~ScopedAppendOnly();
    ScopedAppendOnly(const ScopedAppendOnly &) = delete;
    ScopedAppendOnly &operator=(const ScopedAppendOnly &) = delete;

    bool Made() const { return made_; }
    // Takes the attribute away now.
    void Undo();

private:
    std::string folder_;
    bool made_;
};

// A Unix socket bound at path (a node of its own in the folder); its
// descriptor, or -1.
int BindSocket(const std::string &path);

// What lstat tells of the name itself, a link not followed; all zeros when
// it does not exist.
struct stat Lstat(const std::string &path);

// The user and group that checks run as when they must not be privileged.
const unsigned kUnprivilegedId = 65534;

// Runs body as an unprivileged user: in a child process that gives up root
// (uid and gid kUnprivilegedId) when the tests run as root, directly
// otherwise. The child's failures are reported in its output and fail the
// calling test. Files the body uses must be reachable by that user; its
// state folder (XDG_STATE_HOME) is a fresh one of its own.
void AsUnprivilegedUser(const std::function<void()> &body);

// Whether the process may give files to other users.
bool Privileged();

} // namespace testfiles
