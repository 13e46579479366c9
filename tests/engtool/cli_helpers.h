// What the tests of the built engtool share: running a program with its
// streams in files, and ENG and PO files made from texts.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codepage.h"
#include "eng_packer.h"
#include "test_files.h"

extern char **environ;

namespace clitest {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

struct Result {
    int code = -1;
    std::string out, err;
};

// Runs a program (searched in PATH) in dir, its working directory, with input
// on stdin, in dir's files for the streams; extra holds NAME=value settings
// that count over the environment's. meanwhile, when given, runs while the program
// does, with its process ID.
inline Result RunProgram(const testfiles::TempDir &dir, const std::vector<std::string> &args,
                         const std::string &input = "", const std::vector<std::string> &extra = {},
                         const std::function<void(pid_t)> &meanwhile = nullptr)
{
    std::string in = dir.File(".stdin"), out = dir.File(".stdout"), err = dir.File(".stderr");
    Result result;
    if (!WriteBytes(in, input))
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // A setting given takes the place of the inherited one of its name (of
    // two, a C program's getenv takes the first, a shell the last).
    std::vector<char *> envp;
    for (const std::string &e : extra)
        envp.push_back(const_cast<char *>(e.c_str()));
    for (char **e = environ; *e != nullptr; ++e) {
        std::string name(*e, strcspn(*e, "="));
        bool given = false;
        for (const std::string &x : extra)
            given = given || x.compare(0, name.size() + 1, name + "=") == 0;
        if (!given)
            envp.push_back(*e);
    }
    envp.push_back(nullptr);
    pid_t pid;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        if (meanwhile)
            meanwhile(pid);
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadBytes(out).value_or("");
    result.err = ReadBytes(err).value_or("");
    remove(in.c_str());
    remove(out.c_str());
    remove(err.c_str());
    return result;
}

inline Result Engtool(const testfiles::TempDir &dir, std::vector<std::string> args, const std::string &input = "")
{
    args.insert(args.begin(), ENGTOOL);
    return RunProgram(dir, args, input);
}

inline std::string U16(size_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// The bytes the editor writes for these texts.
inline std::string Packed(const std::vector<std::string> &texts)
{
    return engtest::PackEng(texts).value_or("<does not fit>");
}

// A PO string literal: gettext's escapes for the backslash, the quote and
// the line-ending controls; everything else as it is.
inline std::string PoString(const std::string &utf8)
{
    std::string out = "\"";
    for (char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// An entry's text in a PO file: UTF-8, with the byte 04, which gettext keeps
// for itself, as its control picture U+2404.
inline std::string PoText(const std::string &ansi)
{
    std::string utf8;
    for (char c : ansi) {
        if (c == '\x04')
            utf8 += "\xE2\x90\x84";
        else
            utf8 += layer::AnsiToUtf8(std::string(1, c));
    }
    return utf8;
}

struct Message {
    std::string context, msgid, msgstr; // UTF-8
    bool fuzzy = false;
};

inline std::string PoFile(const std::vector<Message> &messages, const std::string &charset = "UTF-8")
{
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=" + charset + "\\n\"\n";
    for (const Message &m : messages) {
        po += "\n";
        if (m.fuzzy)
            po += "#, fuzzy\n";
        if (!m.context.empty())
            po += "msgctxt " + PoString(m.context) + "\n";
        po += "msgid " + PoString(m.msgid) + "\nmsgstr " + PoString(m.msgstr) + "\n";
    }
    return po;
}

inline int Lines(const std::string &text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// What a link holds, or "" when path is no link.
inline std::string LinkTarget(const std::string &path)
{
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : "";
}

// The kind of thing at path (S_IFREG, S_IFIFO, ...), links not followed; 0
// when there is nothing.
inline mode_t KindAt(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Opens the FIFO at path for writing once a reader has it open; -1 when the
// program pid ends first.
inline int OpenFifoForWriting(const std::string &path, pid_t pid)
{
    for (;;) {
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, 0);
            return fd;
        }
        siginfo_t info{};
        if (errno != ENXIO || waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == pid)
            return -1;
        usleep(1000);
    }
}

// A test in a folder of its own, with the files it puts there and gets back.
class FolderTest : public ::testing::Test {
protected:
    testfiles::TempDir dir;

    std::string File(const std::string &name) const { return dir.File(name); }
    void Put(const std::string &name, const std::string &bytes) { ASSERT_TRUE(WriteBytes(File(name), bytes)); }
    std::string Get(const std::string &name) const { return ReadBytes(File(name)).value_or("<no file>"); }
};

// The tests of engtool's commands, one at a time.
class EngtoolCliTest : public FolderTest {
protected:
    // po-export of eng into pot, and gettext's own check of the template.
    void Export(const std::string &eng, const std::string &pot)
    {
        Result r = Engtool(dir, {"po-export", File(eng), File(pot)});
        ASSERT_EQ(r.code, 0) << r.err;
        r = RunProgram(dir, {"msgfmt", "--check", "-o", "/dev/null", File(pot)});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    }
};

} // namespace clitest
