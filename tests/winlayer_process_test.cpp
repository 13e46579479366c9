// The layer's functions of the process: environment variables and Sleep.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/time.h>

#include "test_files.h"
#include "windows_api.h"

namespace {

TEST(LayerFilesEnvironment, ReturnsLengthsAsWindowsDoes)
{
    testfiles::ScopedEnv var("LEXIVANE_TEST_VAR", "caf\xC3\xA9");
    testfiles::ScopedEnv absent("LEXIVANE_TEST_ABSENT", nullptr);
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    // A 4-byte buffer is too small, so the call returns the size needed, counting the terminator,
    // and leaves the buffer untouched. The value set with two bytes after "caf" counts as four
    // characters here.
    EXPECT_EQ(GetEnvironmentVariableA("LEXIVANE_TEST_VAR", buffer, 4), 5u) << "the size needed, with the zero";
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetEnvironmentVariableA("LEXIVANE_TEST_VAR", nullptr, 0), 5u);
    // When the value fits, the count excludes the terminator, so 5 bytes hold it and 4 is
    // returned.
    EXPECT_EQ(GetEnvironmentVariableA("LEXIVANE_TEST_VAR", buffer, 5), 4u) << "the length, without the zero";
    EXPECT_STREQ(buffer, "caf\xE9");
    // Clearing the error first shows that ERROR_ENVVAR_NOT_FOUND comes from this call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetEnvironmentVariableA("LEXIVANE_TEST_ABSENT", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

// The cases fix the fallback order. A set LOCALAPPDATA wins. Next comes an absolute
// XDG_STATE_HOME. An empty, relative or unset one gives HOME plus "/.local/state". Without HOME
// the variable is absent.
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
        testfiles::ScopedEnv local("LOCALAPPDATA", c.local);
        testfiles::ScopedEnv state("XDG_STATE_HOME", c.state);
        testfiles::ScopedEnv home("HOME", c.home);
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

// volatile sig_atomic_t, since the signal handler writes it while Sleep runs.
volatile sig_atomic_t alarms = 0;

// A signal that arrives while it sleeps does not cut the sleep short.
TEST(LayerFilesSleep, SleepsOnOverASignal)
{
    struct sigaction action {
    }, old{};
    action.sa_handler = [](int) { alarms = alarms + 1; };
    ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0); // no SA_RESTART: nanosleep is interrupted
    struct itimerval timer {};
    // it_interval stays zero, so the timer fires once, 5 ms in, well inside the 40 ms sleep.
    timer.it_value.tv_usec = 5000;
    struct timespec before, after;
    clock_gettime(CLOCK_MONOTONIC, &before);
    ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
    Sleep(40);
    clock_gettime(CLOCK_MONOTONIC, &after);
    sigaction(SIGALRM, &old, nullptr);
    // The nanosecond difference may be negative. For example, 1.990 s to 2.031 s gives 1000 +
    // (31000000 − 990000000) / 1000000 = 41 ms.
    long elapsedMs = (after.tv_sec - before.tv_sec) * 1000 + (after.tv_nsec - before.tv_nsec) / 1000000;
    // Exactly one alarm shows the signal did arrive during the sleep, which still lasted its full
    // 40 ms.
    EXPECT_EQ(alarms, 1);
    EXPECT_GE(elapsedMs, 40);
}

} // namespace
