// Scrolling a list box by its bar or the wheel: only the view moves, within
// the rows, and never on a disabled list.
#include <gtest/gtest.h>

#include <string>

#include "headless_driver.h"
#include "resource.h"
#include "windows_api.h"

namespace {

// Returns nonzero only for WM_INITDIALOG, so the dialog keeps its default first focus and every
// other message gets no handling from the test.
INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

class ListScrollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Open(QuietProc));
        list = GetDlgItem(ui.Dialog(), IDC_ENTRY_LIST);
        // Ten rows a page over 25 rows makes 25 - 10 = 15 the highest top row, the clamp the first
        // test expects.
        list->pageRows = 10;
        for (int k = 0; k < 25; ++k)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(k).c_str()));
    }
    headless::Driver ui;
    HWND list = nullptr;
};

} // namespace

TEST_F(ListScrollTest, KeepsTheTopRowWithinTheRowsAndLeavesTheSelection)
{
    SendMessageA(list, LB_SETCURSEL, 3, 0);
    // The argument is the wanted top row, not a step: 12, then 40, then -5 give 12, 15 and 0.
    layer::UserScroll(list, 12);
    EXPECT_EQ(ui.TopIndex(IDC_ENTRY_LIST), 12);
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 3);
    layer::UserScroll(list, 40);
    EXPECT_EQ(ui.TopIndex(IDC_ENTRY_LIST), 15); // the last full page
    layer::UserScroll(list, -5);
    EXPECT_EQ(ui.TopIndex(IDC_ENTRY_LIST), 0);
}

TEST_F(ListScrollTest, AListThatFitsDoesNotScroll)
{
    // One row is less than a page, so the highest top row is 0 and the scroll to 3 is clamped
    // there.
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
    layer::UserScroll(list, 3);
    EXPECT_EQ(ui.TopIndex(IDC_ENTRY_LIST), 0);
}

TEST_F(ListScrollTest, ADisabledListIgnoresTheBar)
{
    EnableWindow(list, FALSE);
    layer::UserScroll(list, 5);
    EXPECT_EQ(ui.TopIndex(IDC_ENTRY_LIST), 0);
}
