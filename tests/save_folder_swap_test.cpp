// A folder swapped for a link while the superuser loads and saves a file in
// it: another user, who owns the folder and its parent, keeps exchanging the
// folder with a link to a folder only the superuser may enter. Whatever the
// timing, a save never lands in that folder: the file there keeps its own
// table (changed only by saves of loads that read it through the link) and
// nothing else appears beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <iostream>
#include <map>
#include <new>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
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
using testfiles::kUnprivilegedId;
using testfiles::Lstat;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

// Saves to try; LEXIVANE_SWAP_SAVES sets another number. The loop also ends
// after a minute, however few saves that was.
int Saves()
{
    const char *saves = std::getenv("LEXIVANE_SWAP_SAVES");
    return saves != nullptr ? std::atoi(saves) : 2000;
}

// The texts of an ENG image, or nothing when it is not one (read here
// independently of the reader, so that a half-written file shows as such).
std::optional<Texts> TextsOf(const std::string &bytes)
{
    if (bytes.size() < 2)
        return bytes.empty() ? std::optional<Texts>(Texts{}) : std::nullopt;
    auto offsetAt = [&](size_t k) {
        return static_cast<size_t>(static_cast<unsigned char>(bytes[2 * k])) |
               static_cast<size_t>(static_cast<unsigned char>(bytes[2 * k + 1])) << 8;
    };
    const size_t count = offsetAt(0) / 2;
    if (offsetAt(0) % 2 != 0 || 2 * count > bytes.size())
        return std::nullopt;
    Texts texts;
    for (size_t k = 0; k < count; ++k) {
        size_t at = offsetAt(k);
        size_t end = bytes.find('\0', at);
        if (at >= bytes.size() || end == std::string::npos)
            return std::nullopt;
        texts.push_back(bytes.substr(at, end - at));
    }
    return texts;
}

// What the swapping child and the test share: whether to stop, how many
// exchanges worked, and the error of the first that did not.
struct Swapper {
    std::atomic<int> stop;
    std::atomic<long> swaps;
    std::atomic<int> error;
};

// Exchanges a and b (a folder and a link) over and over as the unprivileged
// user, in a child, until stopped; stopping waits for the child.
class SwappingChild {
public:
    SwappingChild(const std::string &a, const std::string &b)
    {
        void *shared = mmap(nullptr, sizeof(Swapper), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        swapper_ = new (shared) Swapper{};
        fflush(nullptr);
        child_ = fork();
        if (child_ != 0)
            return;
        if (setgroups(0, nullptr) != 0 || setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
            setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0) {
            swapper_->error = errno;
            _exit(2);
        }
        while (swapper_->stop.load() == 0) {
            if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
                swapper_->swaps.fetch_add(1);
            } else if (swapper_->error.load() == 0) {
                swapper_->error = errno;
            }
        }
        _exit(0);
    }
    ~SwappingChild()
    {
        Stop();
        if (swapper_ != nullptr)
            munmap(swapper_, sizeof(Swapper));
    }
    SwappingChild(const SwappingChild &) = delete;
    SwappingChild &operator=(const SwappingChild &) = delete;

    bool Started() const { return swapper_ != nullptr && child_ > 0; }
    long Swaps() const { return swapper_->swaps.load(); }
    int Error() const { return swapper_->error.load(); }
    void Stop()
    {
        if (child_ <= 0)
            return;
        swapper_->stop = 1;
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
    }

private:
    Swapper *swapper_ = nullptr;
    pid_t child_ = -1;
};

TEST(SaveFolderSwapTest, ASaveNeverLandsInTheFolderALinkLedToMeanwhile)
{
    if (!testfiles::Privileged())
        GTEST_SKIP() << "the race needs the superuser's saves and another user's folder";
    testfiles::TempDir root;
    testfiles::TempDir stateHome;
    testfiles::ScopedEnv stateEnv("XDG_STATE_HOME", stateHome.Path());
    const std::string pub = root.File("pub"), d = root.File("pub/d"), dl = root.File("pub/dl");
    const std::string victim = root.File("victim"), file = root.File("pub/d/f.eng");
    const std::string victimFile = root.File("victim/f.eng");
    // The two tables differ in their counts, so that a file tells which it came from.
    const Texts p = {"pub 0", "pub 1", "pub 2"};
    const Texts v = {"victim 0", "victim 1", "victim 2", "victim 3", "victim 4"};
    ASSERT_EQ(chmod(root.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(pub.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(victim.c_str(), 0700), 0);
    ASSERT_TRUE(WriteBytes(file, EngBytes(p)));
    ASSERT_TRUE(WriteBytes(victimFile, EngBytes(v)));
    ASSERT_EQ(symlink(victim.c_str(), dl.c_str()), 0);
    ASSERT_EQ(chown(pub.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    ASSERT_EQ(chown(d.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    ASSERT_EQ(lchown(dl.c_str(), kUnprivilegedId, kUnprivilegedId), 0);

    SwappingChild swapping(d, dl);
    ASSERT_TRUE(swapping.Started());
    while (swapping.Swaps() == 0 && swapping.Error() == 0)
        sched_yield();
    ASSERT_EQ(swapping.Error(), 0) << "the other user cannot swap the folder: " << strerror(swapping.Error());

    // A save landed outside when the victim's file held the loaded public
    // table, or anything but a table of the victim's count with its texts
    // after the first, or when anything appeared beside it.
    int saves = 0, failedLoads = 0, victimLoads = 0, landedOutside = 0;
    std::map<std::string, int> results;
    std::string firstLanding;
    const int wanted = Saves();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (saves < wanted && std::chrono::steady_clock::now() < until) {
        if (!LoadEngFile(file.c_str())) {
            ++failedLoads;
            continue;
        }
        Texts loaded = Entries();
        ASSERT_TRUE(loaded.size() == p.size() || loaded.size() == v.size()) << loaded.size() << " entries";
        victimLoads += loaded.size() == v.size() ? 1 : 0;
        loaded[0] = "saved " + std::to_string(saves);
        testentries::SetTable(loaded);
        ++results[SaveResultName(SaveEngFile(file.c_str()))];
        ++saves;

        const std::optional<std::string> bytes = ReadBytes(victimFile);
        const std::optional<Texts> there = bytes ? TextsOf(*bytes) : std::nullopt;
        const bool victimsTable =
            there && there->size() == v.size() && std::equal(v.begin() + 1, v.end(), there->begin() + 1);
        const Texts names = testfiles::NamesIn(victim);
        if (!victimsTable || names != Texts{"f.eng"}) {
            ++landedOutside;
            if (firstLanding.empty()) {
                firstLanding = "save " + std::to_string(saves) + ": the victim's folder holds";
                for (const std::string &name : names)
                    firstLanding += " " + name;
                firstLanding +=
                    "; f.eng holds " + (there ? std::to_string(there->size()) + " entries" : std::string("no table"));
            }
            // Back to the victim's own, so that each landing counts once.
            for (const std::string &name : names)
                std::remove((victim + "/" + name).c_str());
            ASSERT_TRUE(WriteBytes(victimFile, EngBytes(v)));
        }
    }
    swapping.Stop();
    EntryTable::Clear();

    std::string counts = std::to_string(saves) + " saves, " + std::to_string(swapping.Swaps()) + " swaps;";
    for (const auto &[name, count] : results)
        counts += " " + name + " " + std::to_string(count);
    counts += "; " + std::to_string(failedLoads) + " loads failed, " + std::to_string(victimLoads) +
              " read the victim's file; " + std::to_string(landedOutside) + " landed outside";
    std::cout << counts << "\n";
    ::testing::Test::RecordProperty("counts", counts);

    EXPECT_EQ(landedOutside, 0) << "first: " << firstLanding;
    EXPECT_GT(results["Saved"], 0) << "no save went through at all";
    // The public folder, under whichever of its two names, holds only its file.
    const std::string real = S_ISDIR(Lstat(d).st_mode) ? d : dl;
    EXPECT_EQ(testfiles::NamesIn(real), Texts{"f.eng"});
    EXPECT_EQ(testfiles::NamesIn(pub), Texts({"d", "dl"}));
    EXPECT_EQ(testfiles::NamesIn(stateHome.File("Lexivane")), Texts{}) << "no recovery copy stayed";
}

} // namespace
