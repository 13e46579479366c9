// Running another program with posix_spawnp: its arguments as a vector, its
// stdout read through a pipe, and its exit code.
#include "child_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The program's current environment, passed to each child as it stands, so the child sees the same
// PATH and variables as engtool.
extern char **environ;

namespace {

// Builds the null-terminated pointer array that exec expects. The pointers point into args' own
// strings, so the result is valid only while args lives unchanged. The const_cast is needed
// because posix_spawnp takes char *const[].
std::vector<char *> Argv(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Waits for the child; its exit code, or -1 when a signal ended it.
int WaitFor(pid_t pid)
{
    int status = 0;
    // Retries waitpid when a signal interrupts it. Any other failure gives -1, the same value as a
    // child ended by a signal.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ChildResult RunCapturing(const std::vector<std::string> &args, bool keepStderr)
{
    ChildResult result;
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child, except for the copy placed on its stdout,
    // which dup2 makes without the flag.
    if (args.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The child's stdout becomes the pipe's write end, and its stdin reads /dev/null, so it cannot
    // wait on the terminal.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    if (!keepStderr)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv = Argv(args);
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, and it is closed even when spawning
    // failed. read reports end of file only once no process holds a write end, so without this the
    // loop below would never end.
    close(pipeEnds[1]);
    if (spawned == 0) {
        // All of stdout is read before waiting: a child that filled the pipe would block on its
        // write while engtool waited for it to end.
        char buffer[65536];
        for (;;) {
            ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            // 0 is end of file. Any other read error ends the loop, keeping what was gathered so
            // far.
            if (got <= 0)
                break;
            result.out.append(buffer, static_cast<size_t>(got));
        }
        result.started = true;
        result.code = WaitFor(pid);
    }
    close(pipeEnds[0]);
    return result;
}

ChildResult RunAttached(const std::vector<std::string> &args)
{
    ChildResult result;
    if (args.empty())
        return result;
    // What engtool has said so far comes before what the program says.
    fflush(stdout);
    fflush(stderr);
    // As git does while an editor runs: Ctrl+C and Ctrl+\ are the program's,
    // and engtool waits for it to end (the program gets them as usual).
    struct sigaction ignore = {};
    struct sigaction oldInt = {};
    struct sigaction oldQuit = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Only signals that were not already ignored when engtool ran are reset to their default in
    // the child. A child would otherwise inherit SIG_IGN. A signal ignored from the start stays
    // ignored, as it would without engtool.
    if (oldInt.sa_handler != SIG_IGN)
        sigaddset(&defaults, SIGINT);
    if (oldQuit.sa_handler != SIG_IGN)
        sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char *> argv = Argv(args);
    pid_t pid;
    // Null file actions: the child shares engtool's stdin, stdout and stderr.
    if (posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ) == 0) {
        result.started = true;
        result.code = WaitFor(pid);
    }
    posix_spawnattr_destroy(&attributes);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return result;
}

std::string FindOnPath(const std::string &name)
{
    // An unset PATH is searched as one empty entry, which means the working folder.
    const char *path = getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    size_t at = 0;
    for (;;) {
        size_t end = folders.find(':', at);
        std::string folder = folders.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // An empty entry, as in "a::b" or a trailing ':', stands for the working folder. So
        // "PATH=/bin:" tries "/bin/NAME", then "./NAME".
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        struct stat st;
        // Only a regular file that the user may execute counts; a folder of that name is passed
        // over.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return "";
        at = end + 1;
    }
}
