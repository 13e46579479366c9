// engtool and the files it shares with the editor: a file another program
// holds is neither read nor written, a file that must be written in place is
// left alone where no recovery copy of it can be made, and the recovery
// copies that cut-short saves left are warned of wherever the file is loaded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "cli_helpers.h"
#include "test_files.h"
#include "windows_api.h"

using namespace clitest;

namespace {

const char kInUse[] = "in use by another program (engtool waited about 5 seconds for it)";

// A file that a child process holds open through the layer, for reading and
// writing and sharing nothing, as another program's save holds it, until the
// object goes.
class HeldByChild {
public:
    explicit HeldByChild(const std::string &path)
    {
        if (pipe2(ready_, O_CLOEXEC) != 0 || pipe2(release_, O_CLOEXEC) != 0)
            return;
        fflush(nullptr);
        child_ = fork();
        if (child_ == 0) {
            close(release_[1]);
            HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            char answer = file != INVALID_HANDLE_VALUE ? 'y' : 'n';
            // Held until the parent closes its end of the pipe.
            if (write(ready_[1], &answer, 1) != 1 || read(release_[0], &answer, 1) < 0)
                _exit(2);
            _exit(0);
        }
        char answer = 'n';
        held_ = child_ > 0 && read(ready_[0], &answer, 1) == 1 && answer == 'y';
    }
    ~HeldByChild()
    {
        close(release_[1]);
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
        close(release_[0]);
        close(ready_[0]);
        close(ready_[1]);
    }
    HeldByChild(const HeldByChild &) = delete;
    HeldByChild &operator=(const HeldByChild &) = delete;

    bool Held() const { return held_; }

private:
    int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

std::string RealPath(const std::string &path)
{
    char *real = realpath(path.c_str(), nullptr);
    std::string result = real != nullptr ? real : "<" + path + " not found>";
    free(real);
    return result;
}

class EngtoolFileSafetyTest : public FolderTest {};

// How often part occurs in text.
int Count(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(EngtoolFileSafetyTest, AFileAnotherProgramHoldsIsNeitherReadNorWritten)
{
    const std::string eng = Packed({"Open", "Quit"});
    Put("held.eng", eng);
    Put("new.txt", "0000\tNew\n");
    Put("de.po", PoFile({{"0000", "Open", "Offen"}}));
    const std::string held = File("held.eng");
    const std::string refused = "engtool: " + held + ": " + kInUse + "\n";
    struct Case {
        const char *what;
        std::vector<std::string> args;
        int code;
        std::string err;
        std::string outStart;
    };
    const Case cases[] = {
        {"build over it",
         {"build", File("new.txt"), held},
         2,
         "engtool: " + held + ": " + kInUse + "; nothing was written\n",
         ""},
        {"dump", {"dump", held}, 2, refused, ""},
        {"check", {"check", held}, 2, refused, ""},
        {"po-import into itself", {"po-import", held, File("de.po"), held}, 2, refused, ""},
        // git goes on: the reason, then its bytes as a file the reader refuses.
        {"dump --textconv", {"dump", "--textconv", held}, 0, "", "# engtool: " + held + ": " + kInUse + "; its "},
    };
    std::vector<std::string> before = dir.Names();
    // Each run waits for the file until engtool gives up, so they run side
    // by side, each with its streams in a folder of its own.
    std::vector<std::unique_ptr<testfiles::TempDir>> folders;
    std::vector<std::future<Result>> runs;
    {
        HeldByChild holder(held);
        ASSERT_TRUE(holder.Held());
        for (const Case &c : cases) {
            folders.push_back(std::make_unique<testfiles::TempDir>());
            runs.push_back(
                std::async(std::launch::async, [&folder = *folders.back(), &c] { return Engtool(folder, c.args); }));
        }
        for (std::future<Result> &run : runs)
            run.wait();
    }
    for (size_t k = 0; k < runs.size(); ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(c.what);
        Result r = runs[k].get();
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err, c.err);
        if (c.outStart.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(r.out.rfind(c.outStart, 0), 0u) << r.out;
        }
    }
    EXPECT_EQ(Get("held.eng"), eng);
    EXPECT_EQ(dir.Names(), before);
}

// A file with a second name is written in place, after a flushed recovery
// copy of its old bytes. A file-size limit below the old size leaves no room
// for that copy, beside the file or in the state folder, so nothing is
// written (build's new bytes would fit).
TEST_F(EngtoolFileSafetyTest, NoRoomForARecoveryCopyLeavesAFileThatMustBeWrittenInPlaceAlone)
{
    const std::string old = Packed({std::string(3000, 'x'), "Quit"});
    Put("new.txt", "0000\tOpen\n");
    Put("de.po", PoFile({{"0001", "Quit", "Ende"}}));
    ASSERT_EQ(mkdir(File("state").c_str(), 0700), 0);
    testfiles::ScopedEnv state("XDG_STATE_HOME", File("state"));
    const std::string one = File("one.eng");
    struct Case {
        const char *what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"build over it", {"build", File("new.txt"), one}},
        {"po-import into itself", {"po-import", one, File("de.po"), one}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Put("one.eng", old);
        remove(File("two.eng").c_str());
        ASSERT_EQ(link(one.c_str(), File("two.eng").c_str()), 0);
        std::vector<std::string> before = dir.Names();
        // One block of 512 bytes; with SIGXFSZ ignored, a write past it fails
        // rather than ending engtool.
        std::vector<std::string> args = {"sh", "-c", "ulimit -f 1 && trap '' XFSZ && exec \"$0\" \"$@\"", ENGTOOL};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = RunProgram(dir, args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(r.err, "engtool: " + one +
                             ": had to be written in place, and there is no room for a recovery copy of its old "
                             "bytes (the disk or the quota is full); nothing was written\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Get("one.eng"), old);
        EXPECT_EQ(Get("two.eng"), old);
        EXPECT_EQ(testfiles::Lstat(one).st_nlink, 2u);
        EXPECT_EQ(dir.Names(), before);
        EXPECT_EQ(testfiles::NamesIn(File("state/Lexivane")), std::vector<std::string>{});
    }
}

// Where no copy can stand beside a file that must be written in place (its
// path leaves no room for a copy's name), the line says why the state folder
// would not do either; "no room" is only for a full disk. A file whose folder
// is gone is "no such file or folder".
TEST_F(EngtoolFileSafetyTest, EachReasonForNoSaveIsToldAsItIs)
{
    Put("new.txt", "0000\tOpen\n");
    const std::string old = Packed({"old"});
    // A folder deep enough that the file's path (with its 'f.eng') is 240
    // bytes: a temporary name still fits beside it, a copy's name does not.
    std::string deep = RealPath(dir.Path());
    while (deep.size() < 240 - 6 - 11)
        deep += "/" + std::string(10, 'd');
    deep += "/" + std::string(240 - 6 - deep.size() - 1, 'e');
    ASSERT_EQ(testfiles::CommandOutput("mkdir -p '" + deep + "' && echo ok"), "ok\n");
    const std::string file = deep + "/f.eng";
    ASSERT_EQ(file.size(), 240u);
    const std::string state = File("state");
    ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
    const std::string inPlace = "had to be written in place, and no recovery copy of its old bytes could be made "
                                "beside it, ";
    struct Case {
        const char *what;
        std::function<bool()> prepare; // false: not run here
        const char *stateHome;         // XDG_STATE_HOME, or null for none (nor HOME)
        std::string out;               // the output argument
        std::string said;              // the rest of the line, or "" for a save that works
    };
    const std::string lexivane = state + "/Lexivane";
    auto clear = [&] { return testfiles::CommandOutput("rm -rf '" + lexivane + "' && echo ok") == "ok\n"; };
    const Case cases[] = {
        {"the state folder works", clear, state.c_str(), file, ""},
        {"no state folder is set", clear, nullptr, file,
         inPlace + "and there is no state folder for one (none is set: LOCALAPPDATA on Windows, XDG_STATE_HOME or "
                   "HOME elsewhere); nothing was written"},
        {"the state folder is a link",
         [&] {
             return clear() && mkdir(File("elsewhere").c_str(), 0700) == 0 &&
                    symlink(File("elsewhere").c_str(), lexivane.c_str()) == 0;
         },
         state.c_str(), file,
         inPlace + "and the state folder is a link, which is never trusted with one; nothing was written"},
        {"the state folder is another user's",
         [&] {
             return testfiles::Privileged() && clear() && mkdir(lexivane.c_str(), 0700) == 0 &&
                    chown(lexivane.c_str(), testfiles::kUnprivilegedId, testfiles::kUnprivilegedId) == 0;
         },
         state.c_str(), file,
         inPlace + "and the state folder is not one for it: it is not the user's own, or others may write in it; "
                   "nothing was written"},
        {"the state folder is open to others",
         [&] { return clear() && mkdir(lexivane.c_str(), 0700) == 0 && chmod(lexivane.c_str(), 0777) == 0; },
         state.c_str(), file,
         inPlace + "and the state folder is not one for it: it is not the user's own, or others may write in it; "
                   "nothing was written"},
        {"the folder is gone", clear, state.c_str(), File("gone/f.eng"), "no such file or folder; nothing was written"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.prepare()) {
            std::printf("%s: not run here (it needs the superuser)\n", c.what);
            continue;
        }
        WriteBytes(file, old);
        std::remove((file + "2").c_str());
        ASSERT_EQ(link(file.c_str(), (file + "2").c_str()), 0);
        testfiles::ScopedEnv stateEnv("XDG_STATE_HOME", c.stateHome);
        testfiles::ScopedEnv home("HOME", c.stateHome == nullptr ? nullptr : getenv("HOME"));
        Result r = Engtool(dir, {"build", File("new.txt"), c.out});
        if (c.said.empty()) {
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(ReadBytes(file), Packed({"Open"}));
        } else {
            EXPECT_EQ(r.code, 2);
            EXPECT_EQ(r.err, "engtool: " + c.out + ": " + c.said + "\n");
            EXPECT_EQ(ReadBytes(file), old);
        }
    }
    std::remove(lexivane.c_str());
}

// A file whose full path passes 259 bytes, named by a short relative path,
// is saved all the same: in place, since its path cannot be known, with its
// copy in the state folder under its identity, which the save then removes.
TEST_F(EngtoolFileSafetyTest, AFileWhoseFullPathIsPastTheLimitIsSaved)
{
    Put("new.txt", "0000\tOpen\n");
    std::string deep = RealPath(dir.Path());
    while (deep.size() < 300)
        deep += "/" + std::string(40, 'd');
    ASSERT_EQ(testfiles::CommandOutput("mkdir -p '" + deep + "' && echo ok"), "ok\n");
    ASSERT_EQ(mkdir(File("state").c_str(), 0700), 0);
    testfiles::ScopedEnv state("XDG_STATE_HOME", File("state"));
    for (bool twoNames : {false, true}) {
        SCOPED_TRACE(twoNames ? "two names" : "one name");
        WriteBytes(deep + "/f.eng", Packed({"old"}));
        std::remove((deep + "/g.eng").c_str());
        if (twoNames) {
            ASSERT_EQ(link((deep + "/f.eng").c_str(), (deep + "/g.eng").c_str()), 0);
        }
        Result r = RunProgram(
            dir, {"sh", "-c", "cd \"$1\" && exec \"$0\" build \"$2\" f.eng", ENGTOOL, deep, File("new.txt")});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(ReadBytes(deep + "/f.eng"), Packed({"Open"}));
        EXPECT_EQ(testfiles::NamesIn(File("state/Lexivane")), std::vector<std::string>{});
    }
}

// Every command that loads an ENG file by its path names each recovery copy
// of it, beside it and in the state folder, once. Only check fails for them;
// dump --textconv keeps git going with comment lines.
TEST_F(EngtoolFileSafetyTest, RecoveryCopiesAreWarnedOfWhereverTheFileIsLoaded)
{
    const std::string packed = Packed({"Open", "Quit"});
    const std::string cutShort = packed.substr(0, packed.size() - 3);
    ASSERT_EQ(mkdir(File("state").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(File("state/Lexivane").c_str(), 0700), 0);
    const std::string stateFolder = RealPath(File("state"));
    testfiles::ScopedEnv state("XDG_STATE_HOME", stateFolder);
    Put("s.eng", packed);
    std::string escaped;
    for (char c : RealPath(File("s.eng")))
        escaped += c == '/' ? std::string("%2F") : std::string(1, c);
    // Newest first, as they are named: the time their names carry, then
    // one from an earlier version, whose name carries none.
    const std::vector<std::string> copies = {stateFolder + "/Lexivane/" + escaped +
                                                 ".~20261213T171502Z-fedcba987654.recovery",
                                             RealPath(File("s.eng")) + ".~0123456789ab.recovery"};
    const std::vector<std::string> details = {"made 2026-12-13 17:15:02 UTC, 14 bytes", "time not recorded, 14 bytes"};
    for (const std::string &copy : copies)
        ASSERT_TRUE(WriteBytes(copy, packed));
    Put("other.eng", packed);
    std::vector<Message> unknown;
    for (int id = 10; id < 31; ++id)
        unknown.push_back({std::to_string(id), "Open", "Offen"});
    Put("unknown.po", PoFile(unknown));

    const std::string inErr = "engtool: s.eng: warning: recovery copy ";
    struct Case {
        const char *what;
        std::string bytes; // of s.eng
        std::vector<std::string> args;
        int code;
        std::string errPrefix, outPrefix; // before each copy's name, where the stream names them
        int otherErrLines;
        std::string errHas = "";
    };
    const Case cases[] = {
        {"dump", packed, {"dump", "s.eng"}, 0, inErr, "", 0},
        {"dump --textconv",
         packed,
         {"dump", "--textconv", "s.eng"},
         0,
         "",
         "# engtool: s.eng: warning: recovery copy ",
         0},
        {"check, whose finding they are", packed, {"check", "s.eng"}, 1, inErr, "s.eng: recovery copy ", 0},
        {"po-export", packed, {"po-export", "s.eng"}, 0, inErr, "", 0},
        {"merge, of each input", packed, {"merge", "s.eng", "other.eng", "other.eng"}, 0, inErr, "", 0},
        // Warnings are not errors: 20 errors are shown, and one is counted.
        {"po-import of 21 unknown IDs",
         packed,
         {"po-import", "s.eng", "unknown.po", "other.eng"},
         2,
         inErr,
         "",
         21,
         "engtool: and 1 more error\n"},
        {"dump of the file cut short", cutShort, {"dump", "s.eng"}, 2, inErr, "", 1, "s.eng: the reader refuses it"},
        {"dump --textconv of the file cut short",
         cutShort,
         {"dump", "--textconv", "s.eng"},
         0,
         "",
         "# engtool: s.eng: warning: recovery copy ",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Put("s.eng", c.bytes);
        Result r = Engtool(dir, c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        size_t last = 0;
        for (size_t k = 0; k < copies.size(); ++k) {
            const std::string named =
                copies[k] + " (" + details[k] + ") holds its bytes from before a save that was cut short";
            EXPECT_EQ(Count(r.err, c.errPrefix + named), c.errPrefix.empty() ? 0 : 1) << r.err;
            EXPECT_EQ(Count(r.out, c.outPrefix + named), c.outPrefix.empty() ? 0 : 1) << r.out;
            const std::string &stream = c.errPrefix.empty() ? r.out : r.err;
            size_t at = stream.find(named);
            EXPECT_TRUE(at != std::string::npos && at >= last) << "newest first:\n" << stream;
            last = at;
        }
        int warnings = c.errPrefix.empty() ? 0 : static_cast<int>(copies.size());
        EXPECT_EQ(Lines(r.err), warnings + c.otherErrLines) << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        // Comment lines come before the entries or the listing.
        if (c.args[1] == "--textconv") {
            EXPECT_EQ(r.out.rfind(c.outPrefix, 0), 0u) << r.out;
        }
    }
    for (const std::string &copy : copies)
        EXPECT_EQ(ReadBytes(copy), packed);
}

} // namespace
