// The layer's own save form, the chooser of a desktop without one: worked
// with keys as a user would, through GetSaveFileNameA as the editor calls it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "headless_driver.h"
#include "test_files.h"
#include "windows_api.h"

namespace {

using layer::kFormFolderId;
using layer::kFormListId;
using layer::kFormNameId;
using layer::kFormTypeId;

class SaveFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(dir.File(".hidden").c_str(), 0700), 0);
        for (const char *name : {"b.eng", "A.ENG", "notes.txt", ".secret.eng", "sub/inner.eng"})
            ASSERT_TRUE(testfiles::WriteBytes(dir.File(name), ""));
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
        ofn.lpstrFilter = "C&C ENG files(*.eng)\0*.eng\0";
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = sizeof buffer;
        ofn.Flags = OFN_FILEMUSTEXIST;
        ofn.lpstrDefExt = "eng";
        strcpy(buffer, (dir.Path() + "/").c_str()); // opens in the test's folder
    }
    // Runs the dialog with the form worked by `steps` on each showing.
    BOOL Run(std::vector<std::function<void(headless::Driver &)>> showings)
    {
        for (auto &steps : showings)
            ui.AnswerFileDialogInForm(std::move(steps));
        return GetSaveFileNameA(&ofn);
    }
    headless::Driver ui;
    testfiles::TempDir dir;
    char buffer[MAX_PATH];
    OPENFILENAMEA ofn = {};
};

TEST_F(SaveFormTest, ShowsTheFoldersAndTheFilesTheFilterMatchesAndATypedNameAnswers)
{
    std::vector<std::string> rows;
    EXPECT_TRUE(Run({[&](headless::Driver &ui) {
        EXPECT_EQ(ui.Title(), "Save As");
        rows = ui.Rows(kFormListId);
        EXPECT_EQ(ui.Text(kFormFolderId), dir.Path());
        EXPECT_EQ(ui.Text(kFormTypeId), "C&C ENG files(*.eng)");
        EXPECT_EQ(ui.FocusId(), kFormNameId);
        ui.Type("b");
        ui.Key(layer::Key::Enter);
    }}));
    EXPECT_EQ(rows, (std::vector<std::string>{"../", "sub/", "A.ENG", "b.eng"}));
    EXPECT_EQ(std::string(buffer), dir.File("b.eng")); // the default extension added
}

// Enter on a folder's row opens it, as does a typed folder's name, relative
// or whole; ".." goes up; a picked file's row fills the name box.
TEST_F(SaveFormTest, FoldersOpenWithEnterAndAPickedRowAnswers)
{
    EXPECT_TRUE(Run({[&](headless::Driver &ui) {
        ui.Focus(kFormListId);
        ui.PickRow(kFormListId, 1); // sub/
        EXPECT_EQ(ui.Text(kFormNameId), "");
        ui.Key(layer::Key::Enter);
        EXPECT_EQ(ui.Text(kFormFolderId), dir.File("sub"));
        EXPECT_EQ(ui.Rows(kFormListId), (std::vector<std::string>{"../", "inner.eng"}));
        ui.PickRow(kFormListId, 0);
        ui.Key(layer::Key::Enter);
        EXPECT_EQ(ui.Text(kFormFolderId), dir.Path());

        ui.Focus(kFormNameId);
        ui.Type("sub");
        ui.Key(layer::Key::Enter);
        EXPECT_EQ(ui.Text(kFormFolderId), dir.File("sub"));
        EXPECT_EQ(ui.Text(kFormNameId), "");
        ui.Type(dir.Path() + "/");
        ui.Key(layer::Key::Enter);
        EXPECT_EQ(ui.Text(kFormFolderId), dir.Path());

        ui.Focus(kFormListId);
        ui.Key(layer::Key::End);
        EXPECT_EQ(ui.Text(kFormNameId), "b.eng");
        ui.Key(layer::Key::Enter);
    }}));
    EXPECT_EQ(std::string(buffer), dir.File("b.eng"));
}

// Nothing answers without a name; a missing file is refused by the common
// dialog and the form opens again in its folder with the name kept; a folder
// that cannot be read is refused by the form itself; Esc cancels and leaves
// the caller's buffer alone.
TEST_F(SaveFormTest, RefusalsKeepTheFormAndEscCancels)
{
    std::string secondName, secondFolder;
    strcpy(buffer, "");
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(dir.File("sub").c_str()), 0);
    EXPECT_FALSE(Run({[&](headless::Driver &ui) {
                          EXPECT_EQ(ui.Text(kFormFolderId), dir.File("sub")); // the current folder
                          ui.Key(layer::Key::Enter);
                          EXPECT_EQ(ui.Title(), "Save As");
                          EXPECT_TRUE(ui.MessageBoxes().empty());
                          ui.Type("gone/");
                          ui.Key(layer::Key::Enter);
                          ui.SetText(kFormNameId, "absent");
                          ui.Key(layer::Key::Enter);
                      },
                      [&](headless::Driver &ui) {
                          secondFolder = ui.Text(kFormFolderId);
                          secondName = ui.Text(kFormNameId);
                          ui.Key(layer::Key::Escape);
                      }}));
    ASSERT_EQ(chdir(before), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, dir.File("sub") + "/gone\nThis folder cannot be opened.");
    EXPECT_EQ(ui.MessageBoxes()[1].text, "File not found.\nCheck the file name and try again.");
    EXPECT_EQ(secondFolder, dir.File("sub"));
    EXPECT_EQ(secondName, "absent");
    EXPECT_STREQ(buffer, "");
}

// A name the code page cannot show is picked as it is on disk, so the common
// dialog refuses it with the true reason rather than "File not found".
TEST_F(SaveFormTest, APickedNameKeepsItsBytesOnDisk)
{
    ASSERT_TRUE(testfiles::WriteBytes(dir.File("sub/\xCE\xA9.eng"), ""));
    strcpy(buffer, (dir.File("sub") + "/").c_str());
    EXPECT_FALSE(Run({[&](headless::Driver &ui) {
        ui.Focus(kFormListId);
        ui.PickRow(kFormListId, 2);
        ui.Key(layer::Key::Enter);
    }}));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(
        ui.MessageBoxes()[0].text,
        "The name of this file has characters that cannot be used here.\nRename the file, or choose another one.");
}

} // namespace
