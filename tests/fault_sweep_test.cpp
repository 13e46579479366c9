// Every file call of a save and of a load made to fail in turn: the calls are
// counted on a clean run first, then the 1st..nth call of each kind fails
// (reads and writes also come up short). Whatever fails, the target keeps its
// bytes, no temporary file stays, no handle stays open, and the editor shows
// the matching message over an unchanged view.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

#include "editor_fixture.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "entry_table.h"
#include "file_faults.h"
#include "save_result_name.h"
#include "test_files.h"

using layer::FileOp;
using testentries::Entries;
using testentries::SetTable;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using Texts = std::vector<std::string>;

namespace {

using Calls = std::map<FileOp, int>;

Calls CountCalls()
{
    Calls calls;
    for (FileOp op : layer::kAllFileOps)
        calls[op] = layer::FileOpCalls(op);
    return calls;
}

struct Fault {
    FileOp op;
    int nth;
    bool shortTransfer;
    bool loads; // for a load: whether it may still load

    std::string Name() const
    {
        return std::string(shortTransfer ? "short " : "failed ") + layer::FileOpName(op) + " #" + std::to_string(nth);
    }
    void Arm() const
    {
        layer::ClearFileFaults();
        layer::FailFileOp(op, nth, shortTransfer);
    }
    // Whether the run reached the call that was to fail.
    bool Reached() const { return layer::FileOpCalls(op) >= nth; }
};

// The three ways a save takes: over an existing file through a temporary
// file and a replace, a new file through a temporary file and a move, and in
// place, over a file with a second name.
enum class Road { Replace, Create, InPlace };

// Every fault of a save that made `clean` calls.
std::vector<Fault> SaveFaults(const Calls &clean)
{
    std::vector<Fault> faults;
    for (FileOp op : layer::kAllFileOps) {
        for (int nth = 1; nth <= clean.at(op); ++nth) {
            for (bool shortTransfer : {false, true}) {
                if (shortTransfer && op != FileOp::Write && op != FileOp::Read)
                    continue;
                faults.push_back({op, nth, shortTransfer, false});
            }
        }
    }
    return faults;
}

// Every fault of a load that made `clean` calls. The file's own open, size
// and read fail the load; a call about its folder (held to tell where the
// file stood) or a failed close may not.
std::vector<Fault> LoadFaults(const Calls &clean)
{
    std::vector<Fault> faults;
    for (FileOp op : layer::kAllFileOps) {
        for (int nth = 1; nth <= clean.at(op); ++nth) {
            for (bool shortTransfer : {false, true}) {
                if (shortTransfer && op != FileOp::Read)
                    continue;
                const bool ownCall = (op == FileOp::Create && nth == 1) || op == FileOp::Size || op == FileOp::Read;
                faults.push_back({op, nth, shortTransfer, !ownCall});
            }
        }
    }
    return faults;
}

class FaultSweepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EntryTable::Clear();
        layer::ClearFileFaults();
    }
    void TearDown() override
    {
        layer::ClearFileFaults();
        EntryTable::Clear();
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    // The target as it was before a save: old bytes, or no file.
    void ResetTarget(bool targetExists)
    {
        std::remove(path.c_str());
        if (targetExists) {
            ASSERT_TRUE(WriteBytes(path, kOld));
        }
    }

    // Removes the state folder, so that each save makes it again, as the
    // first one does.
    void ClearStateFolder() const
    {
        const std::string state = stateHome.File("Lexivane");
        for (const std::string &name : testfiles::NamesIn(state))
            std::remove((state + "/" + name).c_str());
        rmdir(state.c_str());
    }

    // The names of the recovery copies beside the file.
    Texts RecoveryCopies() const
    {
        Texts copies;
        for (const std::string &name : dir.Names()) {
            if (name.size() > 9 && name.compare(name.size() - 9, 9, ".recovery") == 0)
                copies.push_back(name);
        }
        return copies;
    }

    testfiles::TempDir dir;
    std::string path = dir.File("t.eng");
    const std::string kOld = EngBytes({"old", "bytes"});
    testfiles::TempDir stateHome;
    testfiles::ScopedEnv stateEnv{"XDG_STATE_HOME", stateHome.Path()};
};

struct SaveScenario {
    const char *what;
    Road road;
    Texts texts;
};

TEST_F(FaultSweepTest, EveryFailingCallOfASaveKeepsTheTarget)
{
    const Texts someTexts = {"new", "", "texts", std::string(300, '\xe9')};
    const SaveScenario scenarios[] = {
        {"existing target", Road::Replace, someTexts},
        {"new target", Road::Create, {"new", "", "texts"}},
        {"second name, in place", Road::InPlace, someTexts},
        {"second name, in place, shorter", Road::InPlace, {"n"}},
        {"existing target, empty table", Road::Replace, {}},
        {"new target, empty table", Road::Create, {}},
        {"second name, in place, empty table", Road::InPlace, {}},
    };
    const std::string other = dir.File("other-name.eng");
    for (const SaveScenario &s : scenarios) {
        SCOPED_TRACE(s.what);
        SetTable(s.texts);
        const std::string fresh = EngBytes(s.texts);
        const bool targetExists = s.road != Road::Create;
        // The target as it was: old bytes, with a second name for the in-place road, or no file.
        auto reset = [&] {
            ClearStateFolder();
            std::remove(other.c_str());
            ResetTarget(targetExists);
            if (s.road == Road::InPlace) {
                ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
            }
        };
        const Texts names = s.road == Road::InPlace ? Texts{"other-name.eng", "t.eng"} : Texts{"t.eng"};
        reset();
        layer::ClearFileFaults();
        ASSERT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
        EXPECT_EQ(ReadBytes(path), fresh);
        const Calls clean = CountCalls();
        EXPECT_EQ(clean.at(FileOp::Delete), s.road == Road::InPlace ? 1 : 0) << "the recovery copy goes";
        EXPECT_EQ(clean.at(FileOp::Replace), s.road == Road::Replace ? 1 : 0);
        // A new file takes its name, and so does a recovery copy once written.
        EXPECT_EQ(clean.at(FileOp::Move), s.road == Road::Replace ? 0 : 1);
        EXPECT_EQ(clean.at(FileOp::SetEnd), s.road == Road::InPlace ? 1 : 0);

        for (const Fault &fault : SaveFaults(clean)) {
            SCOPED_TRACE(fault.Name());
            reset();
            fault.Arm();
            SaveResult result = SaveEngFile(path.c_str());
            EXPECT_TRUE(fault.Reached());
            layer::ClearFileFaults();
            EXPECT_NE(SaveResultName(result), "NotDurable");
            if (result == SaveResult::Saved) {
                EXPECT_EQ(ReadBytes(path), fresh);
            } else if (targetExists) {
                EXPECT_EQ(ReadBytes(path), kOld);
            }
            if (s.road == Road::InPlace) {
                EXPECT_EQ(ReadBytes(other), ReadBytes(path)) << "both names are one file";
            }
            const Texts left = result == SaveResult::Saved || targetExists ? names : Texts{};
            // Only a failed clean-up leaves a file of ours behind: a temporary
            // file, which the next save removes, or a recovery copy, whole,
            // which only the save that made it removes.
            if (fault.op == FileOp::Delete && dir.Names() != left) {
                const Texts copies = RecoveryCopies();
                for (const std::string &copy : copies) {
                    const std::optional<std::string> kept = ReadBytes(dir.File(copy));
                    EXPECT_EQ(kept, kOld) << copy << " holds other bytes";
                }
                EXPECT_EQ(SaveEngFile(path.c_str()), SaveResult::Saved);
                if (!targetExists)
                    std::remove(path.c_str());
                EXPECT_EQ(RecoveryCopies(), copies) << "the next save keeps the recovery copy";
                for (const std::string &copy : copies)
                    std::remove(dir.File(copy).c_str());
            }
            EXPECT_EQ(dir.Names(), left) << "a file of ours was left";
            // In the state folder, where a file with two names keeps its
            // copy, only a copy that could not be removed, whole, and named
            // through either name.
            for (const std::string &name : testfiles::NamesIn(stateHome.File("Lexivane"))) {
                const std::string copy = stateHome.File("Lexivane/" + name);
                EXPECT_EQ(fault.op, FileOp::Delete) << name << " was left";
                EXPECT_EQ(ReadBytes(copy), kOld) << name;
                for (const std::string &through : {path, other}) {
                    const ::RecoveryCopies found = RecoveryCopiesOf(through.c_str());
                    EXPECT_TRUE(found.copies.size() == 1 && found.copies[0].path == copy) << through;
                }
            }
            ClearStateFolder();
            EXPECT_EQ(layer::OpenFileHandles(), 0);
            EXPECT_EQ(Entries(), s.texts);
        }
    }
}

TEST_F(FaultSweepTest, EveryFailingCallOfALoadLeavesAWholeTableOrNone)
{
    const std::pair<const char *, std::string> files[] = {
        {"entries", EngBytes({"one", "", "three"})},
        {"zero bytes", ""},
    };
    for (const auto &[what, bytes] : files) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WriteBytes(path, bytes));
        layer::ClearFileFaults();
        ASSERT_TRUE(LoadEngFile(path.c_str()));
        const Texts entries = Entries();
        const Calls clean = CountCalls();
        EXPECT_EQ(clean.at(FileOp::Size), 1);
        EXPECT_EQ(clean.at(FileOp::Read), bytes.empty() ? 0 : 1);
        for (FileOp op : {FileOp::Write, FileOp::Move, FileOp::Delete, FileOp::Replace, FileOp::SetEnd})
            EXPECT_EQ(clean.at(op), 0) << "a load changes nothing: " << layer::FileOpName(op);

        for (const Fault &fault : LoadFaults(clean)) {
            SCOPED_TRACE(fault.Name());
            SetTable({"stale", "table"});
            fault.Arm();
            bool loaded = LoadEngFile(path.c_str());
            EXPECT_TRUE(fault.Reached());
            layer::ClearFileFaults();
            if (!fault.loads) {
                EXPECT_FALSE(loaded);
            }
            EXPECT_EQ(Entries(), loaded ? entries : Texts{});
            EXPECT_EQ(layer::OpenFileHandles(), 0);
            EXPECT_EQ(ReadBytes(path), bytes);
            EXPECT_EQ(dir.Names(), Texts{"t.eng"});
            if (!loaded)
                continue;
            // What the load could not make out of where the file stood, Save
            // does not guess: it writes that very file, or nothing until told.
            SetTable({"saved"});
            const std::string result = SaveResultName(SaveEngFile(path.c_str()));
            EXPECT_TRUE(result == "Saved" || result == "FolderChanged") << result;
            EXPECT_EQ(ReadBytes(path), result == "Saved" ? EngBytes({"saved"}) : bytes);
            EXPECT_EQ(dir.Names(), Texts{"t.eng"});
            ASSERT_TRUE(WriteBytes(path, bytes));
        }
    }
}

// The same save faults through the editor's Save button.
TEST_F(EditorTest, EveryFailingCallOfSaveShowsItsMessageOverAnUnchangedView)
{
    const std::string original = EngBytes({"keep", "these", "bytes"});
    const std::string path = Load(original);
    ui.PickRow(IDC_ENTRY_LIST, 1);
    ui.SetText(IDC_ENTRY_TEXT, "changed \x01\xff");
    ui.Click(IDC_SET);
    ui.PickRow(IDC_ENTRY_LIST, 2);
    const Texts texts = {"keep", "changed \x01\xff", "bytes"};
    ASSERT_EQ(Entries(), texts);
    const std::string fresh = EngBytes(texts);

    layer::ClearFileFaults();
    ui.Click(IDC_SAVE);
    ASSERT_EQ(LastBox().text, "File was successfully saved");
    const Calls clean = CountCalls();

    const std::string title = ui.Title(), edit = EditText(), status = Status();
    for (const Fault &fault : SaveFaults(clean)) {
        SCOPED_TRACE(fault.Name());
        ASSERT_TRUE(testfiles::WriteBytes(path, original));
        size_t boxes = BoxCount();
        fault.Arm();
        ui.Click(IDC_SAVE);
        EXPECT_TRUE(fault.Reached());
        layer::ClearFileFaults();

        ASSERT_EQ(BoxCount(), boxes + 1);
        if (testfiles::ReadBytes(path) == fresh) {
            EXPECT_EQ(LastBox().text, "File was successfully saved");
            EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
        } else {
            EXPECT_EQ(testfiles::ReadBytes(path), original);
            EXPECT_TRUE(LastBox().text == "File creation error" || LastBox().text == "Write error") << LastBox().text;
            EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        }
        EXPECT_EQ(dir.Names(), Texts{"strings.eng"});
        EXPECT_EQ(layer::OpenFileHandles(), 0);
        EXPECT_EQ(Entries(), texts);
        EXPECT_EQ(ui.Rows(IDC_ENTRY_LIST), texts);
        EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 2);
        EXPECT_EQ(ui.Title(), title);
        EXPECT_EQ(EditText(), edit);
        EXPECT_EQ(Status(), status);
        for (int id : FileControls)
            EXPECT_TRUE(ui.Enabled(id)) << id;
    }
}

} // namespace
