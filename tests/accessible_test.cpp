// What a screen reader is told of the editor: the role, name and states of
// the dialog, each control and each list row, as the core gives them to the
// desktop backend, through a session and while a question is up.

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "accessible.h"
#include "editor_fixture.h"
#include "template_ids.h"

using layer::AccessibleRole;

namespace {

// The states a screen reader announces, as bits so that a table row holds
// them in one column.
constexpr unsigned kEnabled = 1, kFocusable = 2, kFocused = 4, kDefault = 8, kSelected = 16, kActive = 32;
// A control the user can reach, and one that holds the focus.
constexpr unsigned kUsable = kEnabled | kFocusable;
constexpr unsigned kHere = kUsable | kFocused;

unsigned StatesOf(const layer::AccessibleStates &s)
{
    return (s.enabled ? kEnabled : 0) | (s.focusable ? kFocusable : 0) | (s.focused ? kFocused : 0) |
           (s.isDefault ? kDefault : 0) | (s.selected ? kSelected : 0) | (s.active ? kActive : 0);
}

const char *RoleName(AccessibleRole role)
{
    switch (role) {
    case AccessibleRole::Dialog:
        return "Dialog";
    case AccessibleRole::Alert:
        return "Alert";
    case AccessibleRole::PushButton:
        return "PushButton";
    case AccessibleRole::Label:
        return "Label";
    case AccessibleRole::Icon:
        return "Icon";
    case AccessibleRole::Text:
        return "Text";
    case AccessibleRole::List:
        return "List";
    case AccessibleRole::ListItem:
        return "ListItem";
    }
    return "?";
}

// One accessible as a screen reader reads it: its id (0 for a dialog or a
// row), role, name and states.
struct Seen {
    int id = 0;
    AccessibleRole role = AccessibleRole::Label;
    std::string name;
    unsigned states = 0;
    bool operator==(const Seen &) const = default;
};

void PrintTo(const Seen &s, std::ostream *os)
{
    static const char *const kNames[] = {"enabled", "focusable", "focused", "default", "selected", "active"};
    *os << s.id << " " << RoleName(s.role) << " " << ::testing::PrintToString(s.name) << " {";
    for (unsigned bit = 0; bit < 6; ++bit)
        if (s.states & (1u << bit))
            *os << " " << kNames[bit];
    *os << " }";
}

Seen SeenOf(HWND window)
{
    layer::Accessible a = layer::AccessibleOf(window);
    int id = window->kind == ControlKind::Dialog ? 0 : window->id;
    return {id, a.role, a.name, StatesOf(a.states)};
}

// The dialog first, then its children in the order a screen reader walks them.
std::vector<Seen> SeenTree(HWND dialog)
{
    std::vector<Seen> tree{SeenOf(dialog)};
    for (HWND child : layer::AccessibleChildren(dialog))
        tree.push_back(SeenOf(child));
    return tree;
}

std::vector<Seen> SeenRows(HWND list)
{
    std::vector<Seen> rows;
    for (int row = 0; row < static_cast<int>(list->rows.size()); ++row) {
        layer::Accessible a = layer::AccessibleOfRow(list, row);
        EXPECT_EQ(a.role, AccessibleRole::ListItem);
        rows.push_back({0, a.role, a.name, StatesOf(a.states)});
    }
    return rows;
}

void ExpectSame(const std::vector<Seen> &seen, const std::vector<Seen> &want)
{
    ASSERT_EQ(seen.size(), want.size()) << ::testing::PrintToString(seen);
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_EQ(seen[k], want[k]) << "item " << k;
}

// What a screen reader should be told of control `c` of the editor's
// template, by Windows' rules: `before` is the control ahead of it in template
// order (none for the first), `loaded` whether a file is, `focus` the id of the
// control with the focus, `status` the status line's text.
Seen ExpectedOf(const layer::ControlTemplate &c, const layer::ControlTemplate *before, bool loaded, int focus,
                const std::string &status)
{
    const auto is = testtemplate::IsOfClass;
    const bool button = testtemplate::IsPushButton(c);
    const bool label = is(c, "Static");
    Seen seen{c.id, AccessibleRole::Label, label ? c.text : "", 0};
    if (button) {
        seen.role = AccessibleRole::PushButton;
        for (size_t k = 0; k < c.text.size(); ++k) // '&' marks the mnemonic, "&&" is one '&'
            if (c.text[k] != '&' || ++k < c.text.size())
                seen.name += c.text[k];
    } else if (is(c, "ListBox") || is(c, "Edit")) {
        seen.role = is(c, "ListBox") ? AccessibleRole::List : AccessibleRole::Text;
        // Named by the static right before it, if there is one.
        if (before && is(*before, "Static"))
            seen.name = before->text;
    } else if (!label) {
        ADD_FAILURE() << "no role known for class " << c.className;
    }
    if (c.id == IDC_STATUS)
        seen.name = status;
    // Without a file only the controls that need none are enabled; the
    // template may disable one for good.
    const bool needsFile = std::find(std::begin(FileControls), std::end(FileControls), c.id) != std::end(FileControls);
    if ((c.style & WS_DISABLED) || (needsFile && !loaded))
        return seen;
    seen.states = label ? kEnabled : kUsable;
    // The template names no default push button, so the default is the push
    // button with the focus, if one has it.
    if (!label && c.id == focus)
        seen.states |= kFocused | (button ? kDefault : 0);
    return seen;
}

// The table a session loads: an ANSI byte above 0x7F, a '&' that a list row
// shows as it is (only button captions lose theirs), and an empty entry.
const std::vector<std::string> kTexts = {"Hello", "caf\xE9 cr\xE8me", "Fish & chips", ""};

class AccessibleTest : public EditorTest {
protected:
    // The editor's dialog and rows after a Load of kTexts with row 1 picked:
    // the state the question tests start from.
    std::string LoadAndPick()
    {
        std::string path = Load(EngBytes(kTexts));
        ui.PickRow(IDC_ENTRY_LIST, 1);
        return "Lexivane - [" + path + "]";
    }
    HWND Editor() const { return editor_; }
    void SetUp() override
    {
        EditorTest::SetUp();
        editor_ = ui.Dialog();
    }

private:
    HWND editor_ = nullptr;
};

} // namespace

// The editor's dialog through a session: every control with its role, name
// and states at each step, and the list's rows while there are some. One
// column of states a step; the names do not change but for the title and the
// status line, which Close leaves as it was.
TEST_F(AccessibleTest, EditorControlsAtEachStep)
{
    enum Step { Start, Loaded, Picked, InEditBox, OnSet, Closed, kSteps };
    using R = AccessibleRole;
    // The controls in the template's order. Only those that need no file are
    // usable without one ("Load..." and the statics); a Load enables the
    // rest. Start and Close put the focus on "Load...".
    const std::vector<layer::ControlTemplate> controls = testtemplate::EditorTemplate().controls;
    ASSERT_FALSE(controls.empty());
    const bool loaded[kSteps] = {false, true, true, true, true, false};
    const int focus[kSteps] = {IDC_LOAD, IDC_LOAD, IDC_ENTRY_LIST, IDC_ENTRY_TEXT, IDC_SET, IDC_LOAD};
    const std::string picked = "ID 0001\t\tLine 2/4\tLength 10";
    const std::string status[kSteps] = {"", "", picked, picked, picked, picked};
    // The list's rows: none without a file; row 1, once picked, is selected,
    // and focused while the list has the focus.
    const unsigned row1[kSteps] = {0, kUsable, kUsable | kSelected | kFocused, kUsable | kSelected, kUsable | kSelected,
                                   0};
    const bool rows[kSteps] = {false, true, true, true, true, false};

    std::string title = "Lexivane";
    for (int step = Start; step < kSteps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        switch (step) {
        case Loaded:
            title = "Lexivane - [" + Load(EngBytes(kTexts)) + "]";
            break;
        case Picked:
            ui.PickRow(IDC_ENTRY_LIST, 1);
            EXPECT_EQ(EditText(), kTexts[1]);
            break;
        case InEditBox:
            ui.Focus(IDC_ENTRY_TEXT);
            break;
        case OnSet:
            ui.Focus(IDC_SET);
            break;
        case Closed:
            ui.Click(IDC_CLOSE);
            title = "Lexivane";
            break;
        }
        std::vector<Seen> want{{0, R::Dialog, title, kEnabled | kActive}};
        for (size_t k = 0; k < controls.size(); ++k)
            want.push_back(
                ExpectedOf(controls[k], k > 0 ? &controls[k - 1] : nullptr, loaded[step], focus[step], status[step]));
        ExpectSame(SeenTree(Editor()), want);

        std::vector<Seen> wantRows;
        for (size_t k = 0; rows[step] && k < kTexts.size(); ++k)
            wantRows.push_back({0, R::ListItem, kTexts[k], k == 1 ? row1[step] : kUsable});
        ExpectSame(SeenRows(GetDlgItem(Editor(), IDC_ENTRY_LIST)), wantRows);
    }
}

// The Add question as a screen reader meets it: an alert named by its
// caption, the question a label, Yes focused and the default, and the box
// the dialog that is active. Answered, the editor's dialog is active again
// with the focus back on "Add" and the new empty row selected.
TEST_F(AccessibleTest, TheAddQuestionIsAnAlertOverTheEditor)
{
    using R = AccessibleRole;
    std::string title = LoadAndPick();
    const std::string question = "Do you want to add new entry?\nIt will be added to the end.";
    bool asked = false;
    ui.AnswerMessageBoxWith([&](headless::Driver &d) {
        asked = true;
        HWND box = d.Dialog();
        ASSERT_NE(box, Editor());
        ExpectSame(SeenTree(box), std::vector<Seen>{
                                      {0, R::Alert, "Lexivane", kEnabled | kActive},
                                      {box->controls[0]->id, R::Icon, "", kEnabled},
                                      {layer::kMessageBoxTextId, R::Label, question, kEnabled},
                                      {IDYES, R::PushButton, "Yes", kHere | kDefault},
                                      {IDNO, R::PushButton, "No", kUsable},
                                  });
        Seen editor = SeenOf(Editor());
        EXPECT_EQ(editor.role, R::Dialog);
        EXPECT_EQ(editor.name, title);
        EXPECT_EQ(editor.states & kActive, 0u);
        d.Click(IDYES);
    });
    ui.Click(IDC_ADD);
    ASSERT_TRUE(asked);

    EXPECT_EQ(SeenOf(Editor()), (Seen{0, R::Dialog, title, kEnabled | kActive}));
    EXPECT_EQ(SeenOf(GetDlgItem(Editor(), IDC_ADD)), (Seen{IDC_ADD, R::PushButton, "Add", kHere | kDefault}));
    std::vector<Seen> rows;
    for (const std::string &text : kTexts)
        rows.push_back({0, R::ListItem, text, kUsable});
    rows.push_back({0, R::ListItem, "", kUsable | kSelected});
    ExpectSame(SeenRows(GetDlgItem(Editor(), IDC_ENTRY_LIST)), rows);
}

// While a message box is up it holds the keyboard focus, and Windows marks
// focused only the one object that has it: no control or row of the editor's
// dialog underneath, though each keeps its place in that dialog for when the
// box goes. Checked with the focus on the list, whose selected row carries it,
// and on a button.
TEST_F(AccessibleTest, OnlyTheBoxHoldsTheFocusWhileItIsUp)
{
    LoadAndPick();
    HWND list = GetDlgItem(Editor(), IDC_ENTRY_LIST);
    for (int focus : {IDC_ENTRY_LIST, IDC_DELETE}) {
        SCOPED_TRACE(focus);
        ui.Focus(focus);
        bool asked = false;
        ui.AnswerMessageBoxWith([&](headless::Driver &d) {
            asked = true;
            EXPECT_TRUE(layer::AccessibleOf(GetDlgItem(d.Dialog(), IDYES)).states.focused);
            for (HWND control : layer::AccessibleChildren(Editor()))
                EXPECT_FALSE(layer::AccessibleOf(control).states.focused) << control->id;
            EXPECT_FALSE(layer::AccessibleOfRow(list, 1).states.focused);
            d.Click(IDNO);
        });
        // The question Delete asks, brought up without a click that would
        // move the focus.
        SendMessageA(Editor(), WM_COMMAND, MAKEWPARAM(IDC_DELETE, BN_CLICKED), 0);
        ASSERT_TRUE(asked);
        EXPECT_TRUE(layer::AccessibleOf(GetDlgItem(Editor(), focus)).states.focused);
    }
}

// Under each of the editor's questions the editor's dialog takes no input
// from any source: no press of a button, mnemonic, key, row, typed text or
// close from a screen reader's action or from a stray event reaches it, as
// Windows disables a modal box's owner, and each of its controls and rows
// says it is not enabled. Once the box goes, all of them take input again.
TEST_F(AccessibleTest, UnderABoxTheEditorTakesNoInputFromAnySource)
{
    const std::string path = dir.File("strings.eng");
    struct Case {
        const char *what;
        int button;  // brings the box up
        int answer;  // and this ends it
        size_t rows; // in the list afterwards
    };
    const Case cases[] = {{"the Add question", IDC_ADD, IDNO, kTexts.size()},
                          {"the Delete question", IDC_DELETE, IDNO, kTexts.size()},
                          {"the question before saving over a file put in its place", IDC_SAVE, IDNO, kTexts.size()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndPick();
        if (c.button == IDC_SAVE) {
            ASSERT_EQ(unlink(path.c_str()), 0);
            ASSERT_TRUE(testfiles::WriteBytes(path, EngBytes({"theirs"})));
        }
        const size_t boxesBefore = BoxCount();
        bool asked = false;
        ui.AnswerMessageBoxWith([&](headless::Driver &d) {
            asked = true;
            HWND editor = Editor();
            HWND list = GetDlgItem(editor, IDC_ENTRY_LIST), edit = GetDlgItem(editor, IDC_ENTRY_TEXT);
            EXPECT_FALSE(layer::AccessibleOf(editor).states.enabled);
            for (HWND control : layer::AccessibleChildren(editor))
                EXPECT_FALSE(layer::AccessibleOf(control).states.enabled) << control->id;
            EXPECT_FALSE(layer::AccessibleOfRow(list, 0).states.enabled);
            for (HWND control : layer::AccessibleChildren(editor))
                layer::UserClick(control);
            layer::UserFocus(edit);
            layer::UserSelectRow(list, 3);
            EXPECT_FALSE(layer::UserEditText(edit, "typed under the box"));
            for (layer::Key key : {layer::Key::Down, layer::Key::Tab, layer::Key::Enter, layer::Key::Escape})
                layer::UserKey(editor, key, false);
            layer::UserChar(editor, 'a', true);
            layer::UserClose(editor);
            EXPECT_EQ(BoxCount(), boxesBefore + 1) << "no second box";
            EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(kTexts.size()));
            EXPECT_EQ(EntryTable::Count(), kTexts.size());
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
            EXPECT_EQ(layer::AccessibleOf(editor).name.rfind("Lexivane - [", 0), 0u);
            d.Click(c.answer);
        });
        ui.Click(c.button);
        ASSERT_TRUE(asked);
        EXPECT_FALSE(ui.Ended());
        EXPECT_EQ(ui.Rows(IDC_ENTRY_LIST).size(), c.rows);
        EXPECT_EQ(EntryTable::Count(), c.rows);
        EXPECT_EQ(ui.Text(IDC_ENTRY_TEXT), kTexts[1]);
        EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), 1);
        EXPECT_EQ(testfiles::ReadBytes(path), c.button == IDC_SAVE ? EngBytes({"theirs"}) : EngBytes(kTexts));
        for (HWND control : layer::AccessibleChildren(Editor()))
            EXPECT_EQ(layer::AccessibleOf(control).states.enabled, ui.Enabled(control->id) || control->id == 0)
                << control->id;
    }
}
