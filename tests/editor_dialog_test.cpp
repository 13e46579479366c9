// The editor's dialog: start state, ending, the list and the selected entry,
// and the keyboard.
#include <algorithm>

#include "editor_fixture.h"

using layer::Key;

TEST_F(EditorTest, StartsWithOnlyLoadUsableAndFocused)
{
    EXPECT_EQ(ui.Title(), "Lexivane");
    EXPECT_TRUE(ui.Enabled(IDC_LOAD));
    for (int id : FileControls)
        EXPECT_FALSE(ui.Enabled(id)) << id;
    EXPECT_EQ(EnabledTabStops(), std::vector<int>{IDC_LOAD}); // whatever else the template holds
    EXPECT_EQ(ui.FocusId(), IDC_LOAD);
    EXPECT_TRUE(ui.Rows(IDC_ENTRY_LIST).empty());
    EXPECT_EQ(EditText(), "");
    EXPECT_EQ(Status(), "");
    // Tab finds no other stop.
    ui.Key(Key::Tab);
    EXPECT_EQ(ui.FocusId(), IDC_LOAD);
}

// The table is filled and the list refreshed directly while the file controls stay disabled, so
// there are rows to pick but no click, pick or typing may take effect.
TEST_F(EditorTest, DisabledControlsSendNothing)
{
    testentries::SetTable({"a", "b"});
    RefreshEntryList(ui.Dialog());
    // Load is skipped because it stays enabled and clicking it would start a file request.
    for (int id : testtemplate::PushButtons()) // Save, Set, Close, Add, Delete and any newer
        if (id != IDC_LOAD)
            ui.Click(id);
    ui.PickRow(IDC_ENTRY_LIST, 1);
    ui.SetText(IDC_ENTRY_TEXT, "typed");
    EXPECT_EQ(BoxCount(), 0u);
    // A selection of -1 means no row is selected, so the pick on the disabled list was ignored.
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), -1);
    EXPECT_EQ(EditText(), "");
    EXPECT_EQ(testentries::Entries(), (std::vector<std::string>{"a", "b"}));
}

// The entry is changed with Set but never saved, yet Escape ends the dialog with 0 and shows no
// message box asking about the change.
TEST_F(EditorTest, EscapeAndCloseBoxEndWithZeroEvenWithChanges)
{
    Load(EngBytes({"one"}));
    ui.PickRow(IDC_ENTRY_LIST, 0);
    ui.SetText(IDC_ENTRY_TEXT, "changed");
    ui.Click(IDC_SET);
    ui.Key(Key::Escape);
    EXPECT_TRUE(ui.Ended());
    EXPECT_EQ(ui.Result(), 0);
    EXPECT_EQ(BoxCount(), 0u);

    // The ended dialog is opened again so the title-bar close box can be tried on a fresh dialog.
    ASSERT_TRUE(ui.Open(EditorDialogProc));
    ui.CloseBox();
    EXPECT_TRUE(ui.Ended());
    EXPECT_EQ(ui.Result(), 0);
}

TEST(EditorProgram, WinMainReturnsTheDialogsResult)
{
    headless::Driver ui;
    // The scripts are queued on the driver and run in order once WinMain shows the dialog: first
    // the title is checked, then Escape ends it with 0.
    ui.Script([](headless::Driver &d) { EXPECT_EQ(d.Title(), "Lexivane"); });
    ui.Script([](headless::Driver &d) { d.Key(Key::Escape); });
    EXPECT_EQ(WinMain(nullptr, nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT), 0);
}

TEST_F(EditorTest, RefreshMirrorsTheTableWithoutSelectionAndDrawsOnce)
{
    // The table holds a duplicate, an empty text and the characters @, & and %, which the rows
    // must show exactly as stored.
    testentries::SetTable({"first", "", "@b &x %s", "first"});
    EnableFileControls(ui.Dialog(), TRUE);
    RefreshEntryList(ui.Dialog());
    ui.PickRow(IDC_ENTRY_LIST, 2);
    // The paint count is taken just before the second refresh, which must add exactly one paint
    // however many rows it fills.
    int paints = ui.Paints(IDC_ENTRY_LIST);
    RefreshEntryList(ui.Dialog());
    EXPECT_EQ(ui.Rows(IDC_ENTRY_LIST), testentries::Entries());
    EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), -1);
    EXPECT_EQ(ui.Paints(IDC_ENTRY_LIST), paints + 1);
}

TEST_F(EditorTest, SelectingShowsTextAndStatus)
{
    Load(EngBytes({"Hello", "x", "\t%d@"}));
    ui.PickRow(IDC_ENTRY_LIST, 0);
    EXPECT_EQ(EditText(), "Hello");
    EXPECT_EQ(Status(), "ID 0000\t\tLine 1/3\tLength 5");
    ui.PickRow(IDC_ENTRY_LIST, 2);
    // The "%d" and the tab come back unchanged, and the length counts the tab as one of four
    // bytes.
    EXPECT_EQ(EditText(), "\t%d@");
    EXPECT_EQ(Status(), "ID 0002\t\tLine 3/3\tLength 4");
}

TEST_F(EditorTest, FiveDigitPositionsShowWhole)
{
    std::vector<std::string> texts(12346, "e");
    texts.back() = "last one";
    Load(EngBytes(texts));
    ui.PickRow(IDC_ENTRY_LIST, 12345);
    // An ID of 12345 has five digits and is shown in full.
    EXPECT_EQ(Status(), "ID 12345\t\tLine 12346/12346\tLength 8");
    // The picked row is scrolled into view: the last row ends the last page.
    const int page = GetDlgItem(ui.Dialog(), IDC_ENTRY_LIST)->pageRows;
    ASSERT_GT(page, 1);
    // For example, with a 20-row page the top row must be 12326, so row 12345 is the last one
    // visible.
    EXPECT_EQ(ui.TopIndex(IDC_ENTRY_LIST), 12346 - page);
}

TEST_F(EditorTest, ListKeysSelectAndShow)
{
    Load(EngBytes({"a", "bb", "ccc", "dddd"}));
    ui.Focus(IDC_ENTRY_LIST);
    struct Step {
        Key key;
        int row;
    };
    // From no selection Down picks row 0. Down on the last row stays there. With four rows,
    // PageDown from row 0 reaches row 3.
    for (Step s : {Step{Key::Down, 0},
                   {Key::Down, 1},
                   {Key::End, 3},
                   {Key::Down, 3},
                   {Key::Up, 2},
                   {Key::Home, 0},
                   {Key::PageDown, 3},
                   {Key::PageUp, 0}}) {
        ui.Key(s.key);
        EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), s.row);
        EXPECT_EQ(EditText(), testentries::Entries()[s.row]);
    }
    EXPECT_EQ(ui.FocusId(), IDC_ENTRY_LIST);
}

TEST_F(EditorTest, EnterInListOrEditBoxDoesNothing)
{
    std::string path = Load(EngBytes({"keep"}));
    ui.PickRow(IDC_ENTRY_LIST, 0);
    // Enter in the list and in the edit box presses no default button. The typed text is never
    // applied because Set is not clicked.
    ui.Key(Key::Enter);
    ui.SetText(IDC_ENTRY_TEXT, "not stored");
    ui.Key(Key::Enter);
    EXPECT_EQ(testentries::Entries(), std::vector<std::string>{"keep"});
    EXPECT_EQ(BoxCount(), 0u);
    // The one file request is the one made by Load.
    EXPECT_EQ(ui.FileRequests().size(), 1u);
    EXPECT_FALSE(ui.Ended());
}

TEST_F(EditorTest, EnterRightAfterStartRunsLoad)
{
    // Right after start the focus is on Load, so Enter presses it and asks for a file.
    ui.Key(Key::Enter);
    EXPECT_EQ(ui.FileRequests().size(), 1u);
}

TEST_F(EditorTest, TabWalksEnabledStopsInTemplateOrder)
{
    Load(EngBytes({"a"}));
    // With a file every tab stop is enabled; Tab walks them from the list
    // round to it again, and Shift+Tab back.
    const std::vector<int> stops = EnabledTabStops();
    ASSERT_EQ(stops, testtemplate::TabStops());
    const size_t list = std::find(stops.begin(), stops.end(), IDC_ENTRY_LIST) - stops.begin();
    ASSERT_LT(list, stops.size());
    ui.Focus(IDC_ENTRY_LIST);
    for (size_t k = 1; k <= stops.size(); ++k) {
        ui.Key(Key::Tab);
        // After k presses the focus is k stops past the list, wrapping round. With six stops and
        // the list at index 1, the fifth Tab lands on stops[0].
        EXPECT_EQ(ui.FocusId(), stops[(list + k) % stops.size()]) << "Tab " << k;
    }
    for (size_t k = 1; k <= stops.size(); ++k) {
        ui.Key(Key::Tab, true);
        EXPECT_EQ(ui.FocusId(), stops[(list + stops.size() - k) % stops.size()]) << "Shift+Tab " << k;
    }
}

// Close disables the button that was just pressed. A disabled control would
// keep the focus and take no keys, so the keyboard must still work after it.
TEST_F(EditorTest, AfterCloseTheKeysWorkOnLoad)
{
    struct Way {
        const char *what;
        void (*press)(headless::Driver &);
    };
    const Way ways[] = {
        {"a click", [](headless::Driver &d) { d.Click(IDC_CLOSE); }},
        {"Tab to it and Enter",
         [](headless::Driver &d) {
             d.Focus(IDC_ENTRY_TEXT);
             // The loop is bounded by the number of stops, so it ends even if the focus never
             // reaches Close.
             for (size_t k = 0; k < testtemplate::TabStops().size() && d.FocusId() != IDC_CLOSE; ++k)
                 d.Key(Key::Tab);
             d.Key(Key::Enter);
         }},
        {"Space",
         [](headless::Driver &d) {
             d.Focus(IDC_CLOSE);
             d.Key(Key::Space);
             // Space presses a button only when the key is released, so both the key press and the
             // release are sent.
             d.KeyUp(Key::Space);
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(ui.Open(EditorDialogProc));
        Load(EngBytes({"a"}));
        ASSERT_TRUE(ui.Enabled(IDC_CLOSE));
        way.press(ui);
        EXPECT_EQ(ui.Title(), "Lexivane");
        EXPECT_FALSE(ui.Enabled(IDC_CLOSE));
        EXPECT_EQ(ui.FocusId(), IDC_LOAD);
        // Tab walks on from Load to the stops still enabled, and back.
        const std::vector<int> stops = EnabledTabStops();
        const size_t load = std::find(stops.begin(), stops.end(), IDC_LOAD) - stops.begin();
        ASSERT_LT(load, stops.size());
        ui.Key(Key::Tab);
        EXPECT_EQ(ui.FocusId(), stops[(load + 1) % stops.size()]);
        ui.Key(Key::Tab, true);
        EXPECT_EQ(ui.FocusId(), IDC_LOAD);
        size_t requests = ui.FileRequests().size();
        ui.Key(Key::Enter);
        EXPECT_EQ(ui.FileRequests().size(), requests + 1);
        ui.Key(Key::Escape);
        EXPECT_TRUE(ui.Ended());
        EXPECT_EQ(ui.Result(), 0);
    }
}

TEST_F(EditorTest, EveryByteSurvivesShowEditAndSave)
{
    std::string all;
    // Byte 0 is left out because it ends a text in an ENG file.
    for (int b = 1; b <= 255; ++b)
        all += static_cast<char>(b);
    std::string path = Load(EngBytes({all, "x"}));
    ui.PickRow(IDC_ENTRY_LIST, 0);
    EXPECT_EQ(EditText(), all);
    // Set is clicked with the text unchanged, which must leave all 255 bytes exactly as they were.
    ui.Click(IDC_SET);
    ui.PickRow(IDC_ENTRY_LIST, 1);
    ui.SetText(IDC_ENTRY_TEXT, std::string(all.rbegin(), all.rend()));
    ui.Click(IDC_SET);
    ui.Click(IDC_SAVE);
    // The saved file must equal the packing of the unchanged text and its reversed copy.
    EXPECT_EQ(testfiles::ReadBytes(path), EngBytes({all, std::string(all.rbegin(), all.rend())}));
}
