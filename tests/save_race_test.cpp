// Our own saves of one file never overlap: two processes save the same file
// over and over, each its own table, while a third loads it. Every load sees
// one whole table, and every save that says Saved wrote a whole file. A save
// or load that waits too long for the others fails cleanly; those are counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "editor_fixture.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "save_result_name.h"
#include "test_files.h"

using testentries::Entries;
using testentries::SetTable;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

// Rounds per saver; LEXIVANE_RACE_ROUNDS sets another number.
int Rounds()
{
    // std::atoi gives 0 for text that is not a number, so such a value runs no rounds at all;
    // unset means 1000.
    const char *rounds = std::getenv("LEXIVANE_RACE_ROUNDS");
    return rounds != nullptr ? std::atoi(rounds) : 1000;
}

// Gives `count` copies of one text of `length` bytes of `fill`; for example, Table('a', 300, 20)
// is 300 entries of 20 a's.
Texts Table(char fill, size_t count, size_t length)
{
    return Texts(count, std::string(length, fill));
}

// Runs body in a child process and gives back what it wrote to the pipe.
pid_t Spawn(int *readEnd, const std::function<std::string()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // Empties the stdio buffers before the fork, so the child's copy starts empty and nothing the
    // parent buffered is written twice.
    fflush(nullptr);
    pid_t child = fork();
    // In the child: runs body, sends its report up the pipe and leaves with _exit, which skips the
    // atexit handlers and static destructors of the copied test process.
    if (child == 0) {
        close(fds[0]);
        std::string report = body();
        ssize_t ignored = write(fds[1], report.data(), report.size());
        (void)ignored;
        _exit(0);
    }
    // The parent must close its write end: otherwise read in Collect never sees end of file and
    // blocks even after the child has exited.
    close(fds[1]);
    *readEnd = fds[0];
    return child;
}

// Reads until end of file or error, then reaps the child; an exit by signal or with a nonzero code
// is marked in the report.
std::string Collect(pid_t child, int readEnd)
{
    std::string report;
    char buffer[256];
    ssize_t got;
    while ((got = read(readEnd, buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<size_t>(got));
    close(readEnd);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += " (ended abnormally)";
    return report;
}

TEST(SaveRaceTest, TwoSaversAndALoaderNeverSeeAMixedFile)
{
    // The two tables differ in count (300 against 40) and in length (20 against 300) and use
    // different bytes, so a file mixing them equals neither; start is what the loader may see
    // before any save lands.
    const Texts first = Table('a', 300, 20), second = Table('b', 40, 300), start = {"start"};
    const int rounds = Rounds();
    // Runs once with t.eng as the only name, and once with a second hard link to it, which the
    // traces call in place and replaced.
    for (bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "second name: in place" : "one name: replaced");
        testfiles::TempDir dir;
        const std::string path = dir.File("t.eng");
        ASSERT_TRUE(WriteBytes(path, EngBytes(start)));
        if (secondName) {
            ASSERT_EQ(link(path.c_str(), dir.File("other.eng").c_str()), 0);
        }
        // The loader stops once this file exists; it is written only after both savers have been
        // reaped.
        const std::string done = dir.File("savers-done");

        // Each saver body keeps its own copy of texts; SetTable runs inside the child, so each
        // process fills only its own table.
        auto saver = [&](const Texts &texts) {
            return [&, texts] {
                SetTable(texts);
                int failed = 0;
                std::string why;
                for (int round = 0; round < rounds; ++round) {
                    SaveResult result = SaveEngFile(path.c_str());
                    if (result != SaveResult::Saved) {
                        ++failed;
                        why += " " + SaveResultName(result);
                    }
                }
                // The report is the count of failed saves followed by their result names, for
                // example "2 InUse InUse"; atoi later reads only the count.
                return std::to_string(failed) + why;
            };
        };
        int saverPipes[2], loaderPipe;
        pid_t savers[2] = {Spawn(&saverPipes[0], saver(first)), Spawn(&saverPipes[1], saver(second))};
        pid_t loader = Spawn(&loaderPipe, [&] {
            int loads = 0, torn = 0, failed = 0;
            // A failed load is counted and skipped; a successful one counts as torn unless it
            // equals one of the three whole tables.
            while (access(done.c_str(), F_OK) != 0) {
                ++loads;
                if (!LoadEngFile(path.c_str())) {
                    ++failed;
                    continue;
                }
                const Texts seen = Entries();
                torn += seen == first || seen == second || seen == start ? 0 : 1;
            }
            return std::to_string(loads) + " " + std::to_string(torn) + " " + std::to_string(failed);
        });
        ASSERT_GT(savers[0], 0);
        ASSERT_GT(savers[1], 0);
        ASSERT_GT(loader, 0);
        // Collect blocks until each saver exits, so every save has ended before the done file
        // appears.
        const std::string failedSaves[2] = {Collect(savers[0], saverPipes[0]), Collect(savers[1], saverPipes[1])};
        ASSERT_TRUE(WriteBytes(done, ""));
        // torn starts at -1, so a report that sscanf cannot parse fails the torn check instead of
        // passing it.
        int loads = 0, torn = -1, failedLoads = -1;
        const std::string loaderReport = Collect(loader, loaderPipe);
        std::sscanf(loaderReport.c_str(), "%d %d %d", &loads, &torn, &failedLoads);

        std::printf("%s: %d rounds per saver, failed saves %s and %s; %d loads, %d torn, %d failed\n",
                    secondName ? "in place" : "replaced", rounds, failedSaves[0].c_str(), failedSaves[1].c_str(), loads,
                    torn, failedLoads);
        for (const std::string &failed : failedSaves)
            EXPECT_LE(std::atoi(failed.c_str()), rounds / 100) << "saves that gave up waiting: " << failed;
        EXPECT_EQ(torn, 0) << loaderReport;
        // For example, 250 loads allow 3 failures; the +1 allows one even under 100 loads.
        EXPECT_LE(failedLoads, loads / 100 + 1) << loaderReport;
        const std::optional<std::string> last = ReadBytes(path);
        EXPECT_TRUE(last == EngBytes(first) || last == EngBytes(second)) << "the file is one whole table";
        if (secondName) {
            // With a second name, both names must still read the same final bytes.
            EXPECT_EQ(ReadBytes(dir.File("other.eng")), last);
        }
        // Any file a save left behind in the folder would make this list differ.
        Texts names = secondName ? Texts{"other.eng", "savers-done", "t.eng"} : Texts{"savers-done", "t.eng"};
        EXPECT_EQ(dir.Names(), names) << "nothing of ours left";
    }
}

} // namespace
