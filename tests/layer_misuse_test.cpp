// The layer's own report of a programmer's misuse: in a debug build the call
// aborts with where and what went wrong; a release build leaves the call to
// fail as Windows fails it (dialog_manager_test.cpp and message_box_test.cpp
// check that).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "headless_driver.h"
#include "resource.h"
#include "windows_api.h"

namespace {

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class LayerMisuse : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef NDEBUG
        GTEST_SKIP() << "the layer reports misuse only in debug builds";
#endif
    }
};

} // namespace

TEST_F(LayerMisuse, ATemplateTheScriptDoesNotDeclareAbortsNamingIt)
{
    // The number after the script's highest dialog, whatever dialogs it has.
    std::vector<int> ids;
    std::string error;
    ASSERT_TRUE(layer::EmbeddedDialogIds(&ids, &error)) << error;
    const int undeclared = *std::max_element(ids.begin(), ids.end()) + 1;
    const std::string named = "dialog template " + std::to_string(undeclared) + " ";
    headless::Driver ui;
    EXPECT_DEATH(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(undeclared), nullptr, QuietProc, 0),
                 "dialog_life\\.cpp:[0-9]+: layer misuse: " + named + "is not in the embedded editor\\.rc");
    EXPECT_DEATH(ui.Open(QuietProc, 0, undeclared), "layer misuse: " + named);
    EXPECT_DEATH(DialogBoxParamA(nullptr, "EDITOR", nullptr, QuietProc, 0),
                 "layer misuse: DialogBoxParamA: the layer's templates are numbered");
}

TEST_F(LayerMisuse, AWindowFunctionWithoutABackendAbortsSayingSo)
{
    EXPECT_DEATH(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_EDITOR), nullptr, QuietProc, 0),
                 "layer misuse: no backend: call layer::SetBackend before opening dialog 101");
    EXPECT_DEATH(MessageBoxA(nullptr, "text", "caption", MB_OK),
                 "layer misuse: no backend: call layer::SetBackend before MessageBoxA");
    char name[MAX_PATH] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    EXPECT_DEATH(GetSaveFileNameA(&ofn), "layer misuse: no backend: call layer::SetBackend before GetSaveFileNameA");
}

TEST_F(LayerMisuse, AMessageForAnotherKindOfControlAbortsNamingTheControl)
{
    headless::Driver ui;
    ASSERT_TRUE(ui.Open(QuietProc));
    HWND dialog = ui.Dialog();
    EXPECT_DEATH(SendDlgItemMessageA(dialog, IDC_ENTRY_TEXT, LB_GETCOUNT, 0, 0),
                 "list box message 0x018B sent to control 1003, which is not a list box");
    EXPECT_DEATH(SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, EM_LIMITTEXT, 10, 0),
                 "edit box message 0x00C5 sent to control 1000, which is not an edit box");
    // The messages of each kind still go to it.
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_ENTRY_LIST, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_ENTRY_TEXT, EM_LIMITTEXT, 10, 0), 0);
}
