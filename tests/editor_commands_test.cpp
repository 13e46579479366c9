// The commands, driven through the dialog as a user would.
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "editor_fixture.h"
#include "eng_file.h"
#include "entry_helpers.h"
#include "file_faults.h"

using layer::FileOp;
using testentries::Entries;
using Texts = std::vector<std::string>;

// Runs a whole edit: load three entries, check the title, the enabled file controls and the file
// dialog request, replace row 1 with longer text, and save back to the same path.
TEST_F(EditorTest, TypicalEditFromLoadToSave)
{
    std::string path = Load(EngBytes({"alpha", "beta", "gamma"}));
    EXPECT_EQ(ui.Title(), "Lexivane - [" + path + "]");
    for (int id : FileControls)
        EXPECT_TRUE(ui.Enabled(id)) << id;
    EXPECT_EQ(ui.Rows(IDC_ENTRY_LIST), (Texts{"alpha", "beta", "gamma"}));

    // The first file request is the one Load made, so its filters, extension and must-exist flag
    // describe the open dialog.
    const auto &request = ui.FileRequests().at(0);
    EXPECT_EQ(request.filters, (std::vector<std::pair<std::string, std::string>>{{"C&C ENG files(*.eng)", "*.eng"},
                                                                                 {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(request.filterIndex, 0);
    EXPECT_EQ(request.defaultExtension, "eng");
    EXPECT_TRUE(request.fileMustExist);
    EXPECT_EQ(request.initialName, "");

    ui.PickRow(IDC_ENTRY_LIST, 1);
    ui.SetText(IDC_ENTRY_TEXT, "BETA, longer");
    ui.Click(IDC_SET);
    EXPECT_EQ(ui.Rows(IDC_ENTRY_LIST), (Texts{"alpha", "BETA, longer", "gamma"}));
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 1);
    EXPECT_EQ(Status(), "ID 0001\t\tLine 2/3\tLength 4"); // not recomputed by Set

    ui.Click(IDC_SAVE);
    // Exactly one box appears, the success notice, with the editor dialog as owner.
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(LastBox().text, "File was successfully saved");
    EXPECT_EQ(LastBox().caption, "Lexivane");
    EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(LastBox().owner, ui.Dialog());
    EXPECT_EQ(testfiles::ReadBytes(path), EngBytes({"alpha", "BETA, longer", "gamma"}));
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 1);
    // After saving, the list keeps its selection and the edit box keeps the typed text.
    EXPECT_EQ(EditText(), "BETA, longer");
}

// Set acts only on the selected row. It writes the edit box's text into that entry, even when the
// text is empty or unchanged.
TEST_F(EditorTest, SetCases)
{
    Load(EngBytes({"one", "two", "three"}));
    // No selection: nothing happens.
    ui.SetText(IDC_ENTRY_TEXT, "ignored");
    ui.Click(IDC_SET);
    EXPECT_EQ(Entries(), (Texts{"one", "two", "three"}));

    // An empty edit box empties the entry.
    ui.PickRow(IDC_ENTRY_LIST, 1);
    ui.SetText(IDC_ENTRY_TEXT, "");
    ui.Click(IDC_SET);
    EXPECT_EQ(Entries(), (Texts{"one", "", "three"}));
    // Moving the selection away and back makes the status line reread row 1, which Set itself
    // leaves as it was.
    ui.PickRow(IDC_ENTRY_LIST, 0);
    ui.PickRow(IDC_ENTRY_LIST, 1);
    EXPECT_EQ(Status(), "ID 0001\t\tLine 2/3\tLength 0");

    // The same text still replaces the entry and keeps the row selected.
    ui.PickRow(IDC_ENTRY_LIST, 2);
    // The entry's storage pointer changes even though the text is equal, so Set stores a fresh
    // copy every time rather than comparing texts.
    const char *before = EntryTable::At(2);
    ui.Click(IDC_SET);
    EXPECT_NE(EntryTable::At(2), before);
    EXPECT_EQ(Entries()[2], "three");
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 2);
}

// A No answer changes neither the table nor the selection. The next Add, with no answer queued,
// takes the box's default, Yes.
TEST_F(EditorTest, AddAsksThenAppendsAnEmptySelectedEntry)
{
    Load(EngBytes({"a", "b", "c"}));
    ui.PickRow(IDC_ENTRY_LIST, 0);
    ui.AnswerMessageBox(IDNO);
    ui.Click(IDC_ADD);
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(LastBox().text, "Do you want to add new entry?\nIt will be added to the end.");
    EXPECT_EQ(LastBox().caption, "Lexivane");
    EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION)); // Yes is the default
    EXPECT_EQ(Entries(), (Texts{"a", "b", "c"}));
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 0);

    ui.Click(IDC_ADD); // unanswered: the default button, Yes
    EXPECT_EQ(Entries(), (Texts{"a", "b", "c", ""}));
    EXPECT_EQ(ui.Rows(IDC_ENTRY_LIST).size(), 4u);
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 3);
    // The new empty row 3 is selected, but the edit box and the status line still show row 0,
    // since Add does not refresh them.
    EXPECT_EQ(EditText(), "a");
    EXPECT_EQ(Status(), "ID 0000\t\tLine 1/3\tLength 1");
}

TEST_F(EditorTest, AddThenSetThenSaveWritesTheNewLastEntry)
{
    // Add selects the new row, so the Set right after it writes into the new last entry.
    std::string path = Load(EngBytes({"a", "b"}));
    ui.Click(IDC_ADD);
    ui.SetText(IDC_ENTRY_TEXT, "new");
    ui.Click(IDC_SET);
    ui.Click(IDC_SAVE);
    EXPECT_EQ(testfiles::ReadBytes(path), EngBytes({"a", "b", "new"}));
}

// Delete removes the last entry whatever row is selected: row 0 is picked, yet "c" goes.
// Afterwards no row is selected.
TEST_F(EditorTest, DeleteAsksThenRemovesTheLastEntry)
{
    Load(EngBytes({"a", "b", "c"}));
    ui.PickRow(IDC_ENTRY_LIST, 0);
    ui.AnswerMessageBox(IDNO);
    ui.Click(IDC_DELETE);
    EXPECT_EQ(LastBox().text, "Do you want to delete entry?\nIt will be removed from the end.");
    EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Entries(), (Texts{"a", "b", "c"}));

    ui.AnswerMessageBox(IDYES);
    ui.Click(IDC_DELETE);
    EXPECT_EQ(Entries(), (Texts{"a", "b"}));
    EXPECT_EQ(ui.Rows(IDC_ENTRY_LIST), (Texts{"a", "b"}));
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), -1);
    // The edit box still holds the text of the row picked before the delete.
    EXPECT_EQ(EditText(), "a");
}

// The second Delete runs on an empty table. It still asks and removes nothing, with no error box,
// and a later Add still appends.
TEST_F(EditorTest, DeleteOnAnEmptyTableAsksAndLeavesItUsable)
{
    Load(EngBytes({"only"}));
    ui.Click(IDC_DELETE);
    ui.Click(IDC_DELETE);
    EXPECT_EQ(BoxCount(), 2u); // the two questions, nothing else
    EXPECT_EQ(EntryTable::Count(), 0u);
    EXPECT_TRUE(ui.Rows(IDC_ENTRY_LIST).empty());
    ui.Click(IDC_ADD);
    EXPECT_EQ(Entries(), Texts{""});
}

// The edit is typed but not Set, so after a cancelled Load the edit box still holds it, and the
// Set below writes it into row 1 of the loaded file.
TEST_F(EditorTest, CancelledLoadChangesNothing)
{
    std::string path = Load(EngBytes({"a", "b"}));
    ui.PickRow(IDC_ENTRY_LIST, 1);
    ui.SetText(IDC_ENTRY_TEXT, "edited");
    ui.CancelFileDialog();
    ui.Click(IDC_LOAD);
    EXPECT_EQ(ui.Title(), "Lexivane - [" + path + "]");
    EXPECT_EQ(ui.Rows(IDC_ENTRY_LIST), (Texts{"a", "b"}));
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 1);
    EXPECT_EQ(EditText(), "edited");
    EXPECT_EQ(Status(), "ID 0001\t\tLine 2/2\tLength 1");
    for (int id : FileControls)
        EXPECT_TRUE(ui.Enabled(id));
    // Save still writes to the loaded file.
    ui.Click(IDC_SET);
    ui.Click(IDC_SAVE);
    EXPECT_EQ(LastBox().text, "File was successfully saved");
    EXPECT_EQ(testfiles::ReadBytes(path), EngBytes({"a", "edited"}));
}

// The file dialog refuses the name, says why, and asks again with the name
// typed; cancelled then, Load changes nothing.
TEST_F(EditorTest, ANameThatIsNoFileIsNotAccepted)
{
    // Three file requests follow: Load's first one, the one the missing name was given to, and the
    // repeat started with that name typed in. No queued answer is left for the repeat, so it is
    // cancelled.
    std::string path = Load(EngBytes({"a"}));
    ui.AnswerFileDialog(dir.File("missing.eng"));
    ui.Click(IDC_LOAD);
    EXPECT_EQ(ui.Title(), "Lexivane - [" + path + "]");
    EXPECT_EQ(Entries(), Texts{"a"});
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(LastBox().text, "File not found.\nCheck the file name and try again.");
    EXPECT_EQ(LastBox().caption, "Save As");
    EXPECT_EQ(LastBox().owner, ui.Dialog());
    ASSERT_EQ(ui.FileRequests().size(), 3u);
    EXPECT_EQ(ui.FileRequests()[2].initialName, dir.File("missing.eng"));
}

TEST_F(EditorTest, ANameWithoutExtensionGetsEng)
{
    // The typed name lacks the extension; the loaded path shows that "eng" was added to it,
    // matching the request's defaultExtension.
    std::string path = dir.File("plain.eng");
    ASSERT_TRUE(testfiles::WriteBytes(path, EngBytes({"x"})));
    ui.AnswerFileDialog(dir.File("plain"));
    ui.Click(IDC_LOAD);
    EXPECT_EQ(ui.Title(), "Lexivane - [" + path + "]");
}

// Each case first loads a good file and selects its row, then makes the next Load fail by an armed
// file fault or by bytes that are no valid file. The counts are taken relative to earlier cases,
// since the loop shares one dialog.
TEST_F(EditorTest, FailedLoadsReportAndLeaveOnlyLoad)
{
    struct Case {
        const char *what;
        std::string bytes;
        bool fault;
        FileOp op;
    };
    const Case cases[] = {
        {"cannot be opened", EngBytes({"x"}), true, FileOp::Create},
        {"cannot be read", EngBytes({"x"}), true, FileOp::Read},
        {"malformed", testfiles::Bytes({0x04, 0x00, 0x10, 0x00}), false, FileOp::Create},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string good = Load(EngBytes({"good"}), "good.eng");
        ui.PickRow(IDC_ENTRY_LIST, 0);
        size_t boxes = BoxCount();
        if (c.fault)
            layer::FailFileOp(c.op, 1);
        Load(c.bytes, "bad.eng");
        layer::ClearFileFaults();
        ASSERT_EQ(BoxCount(), boxes + 1);
        EXPECT_EQ(LastBox().text, "Can't load file");
        EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        // The title keeps the good file's path, while the table and list are emptied and only Load
        // stays enabled.
        EXPECT_EQ(ui.Title(), "Lexivane - [" + good + "]");
        EXPECT_EQ(EntryTable::Count(), 0u);
        EXPECT_TRUE(ui.Rows(IDC_ENTRY_LIST).empty());
        EXPECT_TRUE(ui.Enabled(IDC_LOAD));
        for (int id : FileControls)
            EXPECT_FALSE(ui.Enabled(id));
        EXPECT_EQ(EditText(), "good"); // Load never writes the edit box
    }
}

TEST_F(EditorTest, FilesWithoutEntriesLoadReadyForAdd)
{
    // Both inputs, no bytes at all and the two given bytes, load as a table with no entries and
    // raise no box.
    for (std::string bytes : {std::string(), testfiles::Bytes({0x00, 0x00})}) {
        size_t boxes = BoxCount();
        std::string path = Load(bytes);
        EXPECT_EQ(ui.Title(), "Lexivane - [" + path + "]");
        EXPECT_TRUE(ui.Rows(IDC_ENTRY_LIST).empty());
        for (int id : FileControls)
            EXPECT_TRUE(ui.Enabled(id));
        EXPECT_EQ(BoxCount(), boxes);
        // Saving the empty table writes zero bytes.
        ui.Click(IDC_SAVE);
        EXPECT_EQ(LastBox().text, "File was successfully saved");
        EXPECT_EQ(testfiles::ReadBytes(path), std::string());
        // Close empties the view before the next input is loaded.
        ui.Click(IDC_CLOSE);
    }
}

// Each save fault must leave the file's bytes and the folder's names as they were, while the
// edited table stays in memory with its selection.
TEST_F(EditorTest, FailedSavesReportAndKeepTheFile)
{
    struct Case {
        const char *what;
        FileOp op;
        bool shortTransfer;
        const char *message;
    };
    const Case cases[] = {
        {"target cannot be opened for writing", FileOp::Create, false, "File creation error"},
        {"write fails half-way", FileOp::Write, false, "Write error"},
        {"short write", FileOp::Write, true, "Write error"},
        {"flush fails", FileOp::Flush, false, "Write error"},
    };
    std::string original = EngBytes({"keep", "me"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Load(original);
        ui.PickRow(IDC_ENTRY_LIST, 0);
        ui.SetText(IDC_ENTRY_TEXT, "changed");
        ui.Click(IDC_SET);
        // The third argument arms a short transfer: the write reports fewer bytes than asked
        // instead of failing.
        layer::FailFileOp(c.op, 1, c.shortTransfer);
        ui.Click(IDC_SAVE);
        layer::ClearFileFaults();
        EXPECT_EQ(LastBox().text, c.message);
        EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(testfiles::ReadBytes(path), original);
        EXPECT_EQ(dir.Names(), Texts{"strings.eng"}); // no temporary file left
        EXPECT_EQ(Entries(), (Texts{"changed", "me"}));
        EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 0);
    }
}

TEST_F(EditorTest, TooMuchTextIsRefusedWithoutTouchingTheFile)
{
    std::string path = Load(EngBytes({"small"}));
    ui.PickRow(IDC_ENTRY_LIST, 0);
    // This text goes into the Set inside the loop, so the table becomes "small" followed by three
    // entries of 30000 bytes. The third long entry then starts near 60000, and a fourth would
    // start near 90000.
    ui.SetText(IDC_ENTRY_TEXT, std::string(30000, 'x'));
    // Three long entries still fit: the last one begins below 64 KiB.
    for (int i = 0; i < 3; ++i) {
        ui.Click(IDC_ADD);
        ui.Click(IDC_SET);
    }
    ui.Click(IDC_SAVE);
    EXPECT_EQ(LastBox().text, "File was successfully saved");
    auto saved = testfiles::ReadBytes(path);
    ASSERT_TRUE(saved);
    // The saved file may exceed 64 KiB; only where an entry starts is limited.
    EXPECT_GT(saved->size(), 65536u);

    // A fourth would begin past it.
    ui.Click(IDC_ADD);
    ui.Click(IDC_SET);
    // The count is taken before the refused save, to show that it removes no entry.
    size_t count = EntryTable::Count();
    ui.Click(IDC_SAVE);
    EXPECT_EQ(LastBox().text, "Too much text to fit in an ENG file");
    EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(testfiles::ReadBytes(path), saved);
    EXPECT_EQ(dir.Names(), Texts{"strings.eng"});
    EXPECT_EQ(EntryTable::Count(), count);
}

// Close empties the title, edit box, list and table and disables the file controls, but keeps the
// status text and CurrentPath.
TEST_F(EditorTest, CloseEmptiesTheViewButKeepsTheStatusLine)
{
    std::string path = Load(EngBytes({"a", "bc"}));
    ui.PickRow(IDC_ENTRY_LIST, 1);
    ui.Click(IDC_CLOSE);
    EXPECT_EQ(ui.Title(), "Lexivane");
    EXPECT_EQ(EditText(), "");
    EXPECT_EQ(Status(), "ID 0001\t\tLine 2/2\tLength 2");
    EXPECT_TRUE(ui.Rows(IDC_ENTRY_LIST).empty());
    EXPECT_EQ(EntryTable::Count(), 0u);
    for (int id : FileControls)
        EXPECT_FALSE(ui.Enabled(id));
    EXPECT_EQ(std::string(CurrentPath), path);
}

// A save cut short leaves the file's old bytes in a recovery copy. Once the
// table is shown, Load says where the copy is and what it holds; a save does
// not remove it.
TEST_F(EditorTest, LoadTellsOfARecoveryCopyAndSaveKeepsIt)
{
    // XDG_STATE_HOME points at a fresh folder for the lookup of recovery copies, and ScopedEnv
    // restores it when the test ends.
    testfiles::TempDir stateHome;
    testfiles::ScopedEnv stateEnv("XDG_STATE_HOME", stateHome.Path());
    const std::string beside = dir.File("strings.eng.~0123456789ab.recovery");
    ASSERT_TRUE(testfiles::WriteBytes(beside, EngBytes({"old"})));
    LRESULT rowsDuringBox = -1;
    const HWND editor = ui.Dialog();
    // The callback runs while the box is open and records the list's row count, to show the rows
    // were filled before the warning.
    ui.AnswerMessageBoxWith(
        [&](headless::Driver &) { rowsDuringBox = SendDlgItemMessageA(editor, IDC_ENTRY_LIST, LB_GETCOUNT, 0, 0); });
    std::string path = Load(EngBytes({"half", "written"}));
    ASSERT_EQ(BoxCount(), 1u);
    EXPECT_EQ(rowsDuringBox, 2) << "the table is shown first";
    EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(LastBox().owner, ui.Dialog());
    EXPECT_EQ(LastBox().caption, "Lexivane");
    EXPECT_NE(LastBox().text.find(beside), std::string::npos) << LastBox().text;
    EXPECT_NE(LastBox().text.find("cut short"), std::string::npos) << LastBox().text;
    EXPECT_EQ(ui.Title(), "Lexivane - [" + path + "]");

    ui.AnswerMessageBox(IDOK);
    ui.Click(IDC_SAVE);
    EXPECT_EQ(LastBox().text, "File was successfully saved");
    EXPECT_EQ(testfiles::ReadBytes(beside), EngBytes({"old"})) << "only the save that made a copy removes it";

    // A copy in the state folder is named after the file's whole path.
    ASSERT_EQ(unlink(beside.c_str()), 0);
    ASSERT_EQ(mkdir(stateHome.File("Lexivane").c_str(), 0700), 0);
    std::string encoded = path;
    std::replace(encoded.begin(), encoded.end(), '/', '%');
    const std::string inState = stateHome.File("Lexivane/" + encoded + ".~00000000000f.recovery");
    ASSERT_TRUE(testfiles::WriteBytes(inState, EngBytes({"old"})));
    ui.AnswerMessageBox(IDOK);
    ui.AnswerFileDialog(path);
    ui.Click(IDC_LOAD);
    ASSERT_EQ(BoxCount(), 3u);
    EXPECT_NE(LastBox().text.find(inState), std::string::npos) << LastBox().text;

    // Without a copy, Load shows nothing.
    ASSERT_EQ(unlink(inState.c_str()), 0);
    ui.AnswerFileDialog(path);
    ui.Click(IDC_LOAD);
    // The count stays at 3, so with no copy left no box is raised.
    EXPECT_EQ(BoxCount(), 3u);
}

// Saves through one name of a file with two, cut short where the old bytes
// could not even be written back, left two copies and a torn file. A Load
// through the other name fails, and names both copies, newest first, with
// the time and size of each; a file of another user named like a copy is
// only counted.
TEST_F(EditorTest, LoadThroughAnyNameTellsOfEachCopyNewestFirst)
{
    // path and other are two hard links to one file, so copies made while saving through path must
    // still be found when loading through other.
    testfiles::TempDir stateHome;
    testfiles::ScopedEnv stateEnv("XDG_STATE_HOME", stateHome.Path());
    const std::string path = dir.File("f.eng"), other = dir.File("g.eng");
    ASSERT_TRUE(testfiles::WriteBytes(path, EngBytes({"first"})));
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    std::vector<std::string> before;
    // before collects the file's bytes ahead of each of the two failing saves, so before[0] and
    // before[1] are what the two copies should hold.
    for (const char *text : {"second", "third, longer"}) {
        before.push_back(*testfiles::ReadBytes(path));
        testentries::SetTable({text});
        layer::ClearFileFaults();
        layer::FailFileOp(layer::FileOp::Write, 2); // the new bytes stop half-way,
        layer::FailFileOp(layer::FileOp::Seek, 3);  // and the old ones cannot go back
        ASSERT_EQ(SaveEngFile(path.c_str()), SaveResult::WriteFailed);
        layer::ClearFileFaults();
    }
    // The planted file is made only when the test may give it to another user, so the notice about
    // a foreign file is expected exactly then.
    bool theirs = testfiles::Privileged();
    if (theirs) {
        const std::string planted = other + ".~20991231T235959Z-000000000001.recovery";
        ASSERT_TRUE(testfiles::WriteBytes(planted, "not ours"));
        ASSERT_EQ(chown(planted.c_str(), testfiles::kUnprivilegedId, testfiles::kUnprivilegedId), 0);
    }

    // Two answers are queued: one for the load error and one for the recovery notice.
    ui.AnswerMessageBox(IDOK);
    ui.AnswerMessageBox(IDOK);
    ui.AnswerFileDialog(other);
    ui.Click(IDC_LOAD);
    ASSERT_EQ(BoxCount(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Can't load file") << "the torn file is no ENG file";
    const std::string text = LastBox().text;
    // rfind at position 0 checks that the text starts with the count sentence.
    EXPECT_EQ(text.rfind("Saves of this file were cut short 2 times.", 0), 0u) << text;
    const std::vector<RecoveryCopy> copies = RecoveryCopiesOf(other.c_str()).copies;
    ASSERT_EQ(copies.size(), 2u);
    size_t last = 0;
    // copies[0] is the newest copy and holds before[1]. last makes each named copy appear in the
    // text at or after the one before it.
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(testfiles::ReadBytes(copies[k].path), before[1 - k]) << "newest first";
        const std::string named =
            copies[k].path + "\nmade " + copies[k].made + ", " + std::to_string(before[1 - k].size()) + " bytes\n";
        const size_t at = text.find(named);
        EXPECT_TRUE(at != std::string::npos && at >= last) << named << " in\n" << text;
        last = at;
    }
    EXPECT_EQ(text.find("1 file of another user is named like a recovery copy of this file; it is not named here.") !=
                  std::string::npos,
              theirs)
        << text;
}

// The folder that held the loaded file was moved away and another put in its
// place: Save asks as for a replaced file, and No writes nowhere.
TEST_F(EditorTest, SaveAsksWhenTheLoadedFilesFolderWasReplaced)
{
    // The file is loaded from sub; the folder is then renamed to moved and a new sub with a
    // different f.eng takes its place, so the loaded path now names another file.
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    std::string path = Load(EngBytes({"one"}), "sub/f.eng");
    ui.PickRow(IDC_ENTRY_LIST, 0);
    ui.SetText(IDC_ENTRY_TEXT, "changed");
    ui.Click(IDC_SET);
    ASSERT_EQ(rename(dir.File("sub").c_str(), dir.File("moved").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    ASSERT_TRUE(testfiles::WriteBytes(path, EngBytes({"theirs"})));

    ui.AnswerMessageBox(IDNO);
    ui.Click(IDC_SAVE);
    ASSERT_EQ(BoxCount(), 1u);
    // The question defaults to its second button, No.
    EXPECT_EQ(LastBox().type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
    EXPECT_NE(LastBox().text.find(path), std::string::npos);
    EXPECT_EQ(testfiles::ReadBytes(path), EngBytes({"theirs"}));
    EXPECT_EQ(testfiles::ReadBytes(dir.File("moved/f.eng")), EngBytes({"one"}));

    // Yes is followed by a queued OK for the success notice.
    ui.AnswerMessageBox(IDYES);
    ui.AnswerMessageBox(IDOK);
    ui.Click(IDC_SAVE);
    EXPECT_EQ(LastBox().text, "File was successfully saved");
    EXPECT_EQ(testfiles::ReadBytes(path), EngBytes({"changed"})) << "Yes writes into the folder now at the path";
    EXPECT_EQ(testfiles::ReadBytes(dir.File("moved/f.eng")), EngBytes({"one"}));
}
