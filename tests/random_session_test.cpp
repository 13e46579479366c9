// A long random session through the dialog, as a user would work it with
// mouse and keys: rows picked, bytes 01-FF typed, Set, Add, Delete, Save,
// Close and Load of good, malformed and missing files, or cancelled. After
// every step the window and the table are compared with a plain model, and
// after each Save the file with the model's packed bytes.
//
// LEXIVANE_RANDOM_STEPS and LEXIVANE_RANDOM_SEED make it run longer or
// otherwise; a failure names the seed and step that repeat it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "template_ids.h"

using layer::Key;
using testfiles::Bytes;
using Texts = std::vector<std::string>;

namespace {

// Used when LEXIVANE_RANDOM_SEED or LEXIVANE_RANDOM_STEPS is unset or empty; FromEnvironment
// replaces each on its own.
const uint64_t kDefaultSeed = 20240611;
const uint64_t kDefaultSteps = 2000;

// The tab stops in template order.
const std::vector<int> kTabStops = testtemplate::TabStops();
// KeyOnFocus treats a focus on any of these as a button and presses it through Command with keys
// only.
const std::vector<int> kButtons = testtemplate::PushButtons();
// Every control in template order, for Tab and the arrows.
const std::vector<layer::ControlTemplate> kControls = testtemplate::EditorTemplate().controls;

// CheckView compares the last box's text with these exact strings after Add and Delete.
const char kAddQuestion[] = "Do you want to add new entry?\nIt will be added to the end.";
const char kDeleteQuestion[] = "Do you want to delete entry?\nIt will be removed from the end.";

// strtoull with base 0 reads decimal, 0x hex or leading-zero octal; text that is not a number
// gives 0, which for the steps means a session with no steps.
uint64_t FromEnvironment(const char *name, uint64_t fallback)
{
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 0) : fallback;
}

// Files the session loads, written afresh before each load of them.
struct Fixture {
    // The bare name, joined to the test directory by dir.File when written and loaded.
    std::string name;
    std::string bytes;
    std::optional<Texts> entries; // none: the reader refuses it
};

std::vector<Fixture> MakeFixtures()
{
    // Each byte value from 1 to 255 once, so one text holds every byte a text may hold.
    std::string every;
    for (int value = 1; value <= 255; ++value)
        every.push_back(static_cast<char>(value));
    Texts forty;
    for (int k = 0; k < 40; ++k)
        forty.push_back("entry " + std::to_string(k));
    // Near the 16-bit limit: a little more text, and Save refuses it.
    const Texts full = {std::string(32000, 'a'), std::string(33000, 'b')};
    // 128 entries share one 600-byte text: it loads, but its packed form
    // would need offsets past 65535.
    std::string shared;
    for (int k = 0; k < 128; ++k)
        shared += Bytes({0x00, 0x01});
    shared += std::string(600, 'S') + '\0';
    // The last three give no entries: loading one unloads the dialog and shows "Can't load file".
    return {
        {"alpha.eng", EngBytes({"alpha", "beta", "gamma"}), Texts{"alpha", "beta", "gamma"}},
        {"empty.eng", "", Texts{}},
        {"zero.eng", Bytes({0x00, 0x00}), Texts{}},
        {"odd.eng", Bytes({0x05, 0x00, 0x07, 0x00, 0x58, 0x41, 0x00, 0x42, 0x43, 0x00}), Texts{"A", "BC"}},
        {"shared.eng",
         Bytes({0x07, 0x00, 0x09, 0x00, 0x0D, 0x00, 0x47, 0x41, 0x42, 0x43, 0x44, 0x00, 0x47, 0x45, 0x00}),
         Texts{"ABCD", "CD", "E"}},
        {"bytes.eng", EngBytes({every, "\xff", "\x80\x81"}), Texts{every, "\xff", "\x80\x81"}},
        {"forty.eng", EngBytes(forty), forty},
        {"full.eng", EngBytes(full), full},
        {"shared-text.eng", shared, Texts(128, std::string(600, 'S'))},
        {"one-byte.eng", Bytes({0x00}), std::nullopt},
        {"past-end.eng", Bytes({0x04, 0x00, 0x30, 0x00, 0x41, 0x00}), std::nullopt},
        {"no-zero.eng", Bytes({0x02, 0x00, 0x41}), std::nullopt},
    };
}

// Whether the texts fit the 16-bit offsets of an ENG file.
bool Fits(const Texts &texts)
{
    // The offset table takes two bytes a text, so the first text starts at 2n; each start must be
    // at most 0xFFFF, and each text adds its length and a zero. Only starts are checked: for
    // full.eng the starts are 4 and 32005, so it fits although it ends at 65006. An empty table
    // fits.
    uint64_t offset = 2 * static_cast<uint64_t>(texts.size());
    for (const std::string &text : texts) {
        if (offset > 0xFFFF)
            return false;
        offset += text.size() + 1;
    }
    return true;
}

// ID is zero-based and padded to four digits, Line one-based: row 3 of 10 with 5 bytes gives "ID
// 0003\t\tLine 4/10\tLength 5".
std::string StatusFor(int k, size_t count, size_t length)
{
    char status[256];
    snprintf(status, sizeof status, "ID %04d\t\tLine %d/%zu\tLength %zu", k, k + 1, count, length);
    return status;
}

// One message box as the model expects it; CheckView compares each field with the last box the
// driver saw.
struct Box {
    std::string text;
    UINT type = 0;
    int answer = 0;
    std::string caption;
};

// What the user should see, and what the files should hold.
struct Model {
    bool loaded = false; // the file controls are enabled
    Texts table;
    int selection = -1;
    std::string edit, status, title = "Lexivane";
    // The session starts with the focus on Load and no file loaded.
    int focus = IDC_LOAD;
    std::string path; // Save's target: the file of the last successful load
    // Counts every box the model expects, compared with BoxCount after each step.
    size_t boxes = 0;
    Box lastBox;
    // One for each Load press, and two when the chosen file is missing.
    size_t fileRequests = 0;
    std::map<std::string, std::string> disk;           // file name -> bytes
    std::map<std::string, std::optional<Texts>> reads; // file name -> what a load gives

    // A load enables the file controls; the others are always enabled.
    bool Enabled(int id) const
    {
        // Controls outside FileControls count as enabled even with nothing loaded.
        return loaded || std::find(std::begin(FileControls), std::end(FileControls), id) == std::end(FileControls);
    }

    // Any control: the statics keep the state their template gives them.
    bool ControlEnabled(const layer::ControlTemplate &c) const
    {
        // A control the template disables stays off whatever is loaded; statics skip the loaded
        // test entirely.
        if (c.style & WS_DISABLED)
            return false;
        return c.className == "Static" || Enabled(c.id);
    }

    // An unknown id gives kControls.size(), which NextInGroup treats as no group and NextStop as a
    // start past the last control.
    int IndexOf(int id) const
    {
        for (size_t k = 0; k < kControls.size(); ++k)
            if (kControls[k].id == id)
                return static_cast<int>(k);
        return static_cast<int>(kControls.size());
    }

    int NextStop(int from, bool backwards) const
    {
        const int n = static_cast<int>(kControls.size());
        int start = IndexOf(from);
        for (int step = 1; step <= n; ++step) {
            // The double modulo wraps both ways: with 10 controls, backwards from index 0 at step
            // 1 gives ((-1 % 10) + 10) % 10 = 9.
            int i = ((start + (backwards ? -step : step)) % n + n) % n;
            if ((kControls[i].style & WS_TABSTOP) && ControlEnabled(kControls[i]))
                return kControls[i].id;
        }
        // With no other enabled tab stop the focus stays where it was.
        return from;
    }

    // The arrows off a list or edit box: the next enabled control of the group.
    int NextInGroup(int from, bool backwards) const
    {
        const int n = static_cast<int>(kControls.size());
        int at = IndexOf(from);
        if (at == n)
            return from;
        // The group runs from the nearest WS_GROUP control at or before this one up to the next
        // WS_GROUP control after it; index 0 begins a group regardless.
        int first = at, end = at + 1;
        while (first > 0 && !(kControls[first].style & WS_GROUP))
            --first;
        while (end < n && !(kControls[end].style & WS_GROUP))
            ++end;
        // Only the other members are visited, wrapping inside the group: first 4, end 7 and at 6
        // forwards give 4 + ((2 + 1) % 3 + 3) % 3 = 4. Tab stops are not required here.
        for (int step = 1; step < end - first; ++step) {
            int i = first + ((at - first + (backwards ? -step : step)) % (end - first) + (end - first)) % (end - first);
            if (ControlEnabled(kControls[i]))
                return kControls[i].id;
        }
        return from;
    }

    // The row must be within the table; the edit text and status follow the selected entry.
    void Select(int row)
    {
        selection = row;
        edit = table[static_cast<size_t>(row)];
        status = StatusFor(row, table.size(), edit.size());
    }

    void ShowBox(const std::string &text, UINT type, int answer, const std::string &caption = "Lexivane")
    {
        ++boxes;
        lastBox = {text, type, answer, caption};
    }

    // The file controls go off; the focus, if on one of them, ends on Load.
    void Unload()
    {
        // Edit text, title, status and path are left alone: Close clears the edit text and title
        // itself, and a refused load keeps them, with the path still ready for a reload.
        loaded = false;
        table.clear();
        selection = -1;
        focus = IDC_LOAD;
    }
};

class RandomSessionTest : public EditorTest {
protected:
    // Rand gives 0 to n - 1 and needs n above zero; Chance(p) is true for p of every 100 draws.
    uint64_t Rand(uint64_t n) { return rng() % n; }
    bool Chance(int percent) { return static_cast<int>(Rand(100)) < percent; }

    // The raw control, for the headless fields such as limit, rows, pageRows and text.
    HWND__ *Control(int id) { return GetDlgItem(ui.Dialog(), id); }

    // Keeps only the last 25 actions, the ones printed when a step fails.
    void Log(const std::string &what)
    {
        recent.push_back(what);
        if (recent.size() > 25)
            recent.pop_front();
    }

    // Bytes 01-FF: mostly up to 300, now and then up to past the edit box's limit.
    std::string RandomText()
    {
        // 3% run from 300 to 40299 bytes, past the default limit; of the rest, 30% are under 8
        // bytes and the others up to 300. No byte is zero.
        size_t length = Chance(3) ? 300 + Rand(40000) : Chance(30) ? Rand(8) : Rand(301);
        std::string text(length, ' ');
        for (char &c : text)
            c = static_cast<char>(1 + Rand(255));
        return text;
    }

    // Typing is refused when it would take the box past its limit.
    void Typed(const std::string &value)
    {
        // A value is taken whole or not at all: it must fit the limit or be no longer than the
        // current text. With 32760 bytes, a limit of 0x7FFF and 10 more typed, the 32770 bytes are
        // refused.
        if (value.size() <= static_cast<size_t>(Control(IDC_ENTRY_TEXT)->limit) || value.size() <= m.edit.size())
            m.edit = value;
    }

    // Presses an enabled button with a click, or with Tab up to it and then
    // Enter or Space; false when it is disabled (then it is only clicked).
    bool Press(int id, bool keysOnly = false)
    {
        // A disabled button is always clicked, since keys cannot reach it, and the click changes
        // nothing in the model; an enabled one clicked takes the focus.
        if (!m.Enabled(id) || (!keysOnly && Chance(70))) {
            Log("  by a click");
            ui.Click(id);
            if (!m.Enabled(id))
                return false;
            m.focus = id;
            return true;
        }
        bool backwards = Chance(50);
        // The guard caps the Tabs at one per tab stop so an unreachable button cannot loop
        // forever; the model follows each Tab with NextStop.
        for (size_t guard = 0; m.focus != id && guard < kTabStops.size(); ++guard) {
            ui.Key(Key::Tab, backwards);
            m.focus = m.NextStop(m.focus, backwards);
        }
        bool enter = Chance(50);
        Log(enter ? "  by Enter" : "  by Space");
        // Space presses only when it comes up, so its key-up is sent; Enter presses at once.
        ui.Key(enter ? Key::Enter : Key::Space);
        if (!enter)
            ui.KeyUp(Key::Space);
        return true;
    }

    void PickRow()
    {
        // From -1 to the row count, so some picks miss the rows; the model only selects a real row
        // of a loaded table.
        int row = static_cast<int>(Rand(m.table.size() + 2)) - 1;
        Log("pick row " + std::to_string(row));
        ui.PickRow(IDC_ENTRY_LIST, row);
        if (m.loaded && row >= 0 && row < static_cast<int>(m.table.size())) {
            m.focus = IDC_ENTRY_LIST;
            m.Select(row);
        }
    }

    void ListKey()
    {
        if (Chance(50)) {
            Log("focus the list");
            ui.Focus(IDC_ENTRY_LIST);
            if (m.loaded)
                m.focus = IDC_ENTRY_LIST;
        }
        static const Key keys[] = {Key::Up,   Key::Down, Key::PageUp, Key::PageDown,
                                   Key::Home, Key::End,  Key::Left,   Key::Right};
        static const char *names[] = {"Up", "Down", "PageUp", "PageDown", "Home", "End", "Left", "Right"};
        size_t which = Rand(std::size(keys));
        Log(std::string("key ") + names[which]);
        ui.Key(keys[which]);
        Key key = keys[which];
        // Arrows off the list and edit box move through the group; other keys there change nothing
        // in the model.
        bool arrow = key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
        if (arrow && m.focus != IDC_ENTRY_LIST && m.focus != IDC_ENTRY_TEXT) {
            m.focus = m.NextInGroup(m.focus, key == Key::Up || key == Key::Left);
            return;
        }
        int last = static_cast<int>(m.table.size()) - 1;
        // Only the list moves the selection, and an empty table has nothing to select.
        if (m.focus != IDC_ENTRY_LIST || last < 0)
            return;
        int cur = m.selection;
        // A page is one row less than pageRows and at least 1: with 10 page rows PageDown from row
        // 2 goes to row 11, clamped to the last row.
        int page = std::max(1, Control(IDC_ENTRY_LIST)->pageRows - 1);
        int row = 0;
        switch (key) {
        case Key::Up:
        case Key::Left:
            row = cur < 0 ? 0 : cur - 1;
            break;
        case Key::Down:
        case Key::Right:
            row = cur < 0 ? 0 : cur + 1;
            break;
        case Key::PageUp:
            row = cur < 0 ? 0 : cur - page;
            break;
        case Key::PageDown:
            // With no selection PageDown lands on the page-th row or the last, and the other moves
            // on row 0.
            row = cur < 0 ? std::min(page, last) : cur + page;
            break;
        case Key::Home:
            row = 0;
            break;
        default:
            row = last;
            break;
        }
        row = std::clamp(row, 0, last);
        // Select resets the edit text and status from the table, so a key at the top or bottom
        // leaves typed text as it stands.
        if (row != cur)
            m.Select(row);
    }

    void Tab()
    {
        bool backwards = Chance(40);
        Log(backwards ? "Shift+Tab" : "Tab");
        ui.Key(Key::Tab, backwards);
        m.focus = m.NextStop(m.focus, backwards);
    }

    // Enter or Space on whatever has the focus.
    void KeyOnFocus()
    {
        // The button's effect on the model comes from Command, pressed by Enter or Space on the
        // focus.
        if (std::find(kButtons.begin(), kButtons.end(), m.focus) != kButtons.end()) {
            Command(m.focus, true);
            return;
        }
        // Space on the list is a typed space (a type-ahead the model leaves out).
        bool enter = m.focus == IDC_ENTRY_LIST || Chance(50);
        Log(enter ? "Enter off the buttons" : "Space off the buttons");
        ui.Key(enter ? Key::Enter : Key::Space);
        if (!enter)
            ui.KeyUp(Key::Space);
    }

    void SetText()
    {
        std::string text = RandomText();
        Log("set the edit box to " + std::to_string(text.size()) + " bytes");
        ui.SetText(IDC_ENTRY_TEXT, text);
        // The model takes the text and the focus only with a file loaded.
        if (m.loaded) {
            m.focus = IDC_ENTRY_TEXT;
            Typed(text);
        }
    }

    void Type()
    {
        if (Chance(50)) {
            Log("focus the edit box");
            ui.Focus(IDC_ENTRY_TEXT);
            if (m.loaded)
                m.focus = IDC_ENTRY_TEXT;
        }
        std::string text = RandomText();
        Log("type " + std::to_string(text.size()) + " bytes");
        ui.Type(text);
        // Typed text counts only with the model's focus on the edit box, and goes through Typed as
        // one value appended to the current text.
        if (m.focus == IDC_ENTRY_TEXT)
            Typed(m.edit + text);
    }

    // The answer to Add's or Delete's question: Yes or No scripted, or Yes
    // as the default button.
    int Answer(int id)
    {
        // 55% Yes; a No is always scripted, a Yes 70% of the time, else the box's default button
        // Yes must answer it.
        int answer = Chance(55) ? IDYES : IDNO;
        bool scripted = answer == IDNO || Chance(70);
        Log(std::string(id == IDC_ADD ? "Add" : "Delete") + (answer == IDYES ? ", Yes" : ", No") +
            (scripted ? "" : " by default"));
        // Scripted only for an enabled button, since a disabled one shows no box to answer.
        if (m.Enabled(id) && scripted)
            ui.AnswerMessageBox(answer);
        return answer;
    }

    void Command(int id, bool keysOnly = false)
    {
        switch (id) {
        case IDC_SET:
            Log("Set");
            if (Press(id, keysOnly) && m.selection >= 0)
                m.table[static_cast<size_t>(m.selection)] = m.edit;
            break;
        case IDC_ADD: {
            // The answer is set up before the press because the box comes up during it.
            int answer = Answer(id);
            if (!Press(id, keysOnly))
                break;
            m.ShowBox(kAddQuestion, MB_YESNO | MB_ICONQUESTION, answer);
            if (answer == IDYES) {
                // Yes appends an empty entry and selects it.
                m.table.emplace_back();
                m.selection = static_cast<int>(m.table.size()) - 1;
            }
            break;
        }
        case IDC_DELETE: {
            int answer = Answer(id);
            if (!Press(id, keysOnly))
                break;
            m.ShowBox(kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, answer);
            if (answer == IDYES) {
                // Yes drops the last entry, if any, and clears the selection either way.
                if (!m.table.empty())
                    m.table.pop_back();
                m.selection = -1;
            }
            break;
        }
        case IDC_SAVE:
            Log("Save");
            if (Press(id, keysOnly))
                Saved();
            break;
        case IDC_CLOSE:
            Log("Close");
            if (Press(id, keysOnly)) {
                m.Unload();
                m.title = "Lexivane";
                m.edit.clear();
            }
            break;
        case IDC_LOAD:
            Load(keysOnly);
            break;
        }
    }

    void Saved()
    {
        if (!Fits(m.table)) {
            m.ShowBox("Too much text to fit in an ENG file", MB_OK | MB_ICONERROR, IDOK);
        } else {
            m.ShowBox("File was successfully saved", MB_OK | MB_ICONINFORMATION, IDOK);
            // The file at Save's target holds the packed table, and a later reload of it expects
            // this table.
            m.disk[m.path] = EngBytes(m.table);
            m.reads[m.path] = m.table;
        }
        CheckFiles();
    }

    void Load(bool keysOnly)
    {
        enum { Again, Fresh, Cancel, Missing } how;
        int r = static_cast<int>(Rand(100));
        // 35% reload the last good file, 50% a fixture, 10% cancel, 5% a missing file; a reload
        // needs a path, so without one it is a fixture.
        how = r < 35 ? Again : r < 85 ? Fresh : r < 95 ? Cancel : Missing;
        if (how == Again && m.path.empty())
            how = Fresh;
        std::string name;
        switch (how) {
        case Again:
            name = m.path;
            Log("Load " + name + " again");
            ui.AnswerFileDialog(dir.File(name));
            break;
        case Fresh: {
            const Fixture &f = fixtures[Rand(fixtures.size())];
            name = f.name;
            Log("Load " + name);
            // Rewritten each time so a Save over the fixture earlier in the session does not
            // change what this load reads.
            ASSERT_TRUE(testfiles::WriteBytes(dir.File(name), f.bytes));
            m.disk[name] = f.bytes;
            m.reads[name] = f.entries;
            ui.AnswerFileDialog(dir.File(name));
            break;
        }
        case Cancel:
            Log("Load, cancelled");
            ui.CancelFileDialog();
            break;
        case Missing:
            Log("Load of a missing file");
            ui.AnswerFileDialog(dir.File("missing.eng"));
            break;
        }
        Press(IDC_LOAD, keysOnly);
        // One request and the focus on Load, however the button was pressed.
        ++m.fileRequests;
        m.focus = IDC_LOAD;
        if (how == Missing) { // refused, and asked again: cancelled then
            // The warning comes from the file dialog, captioned "Save As", and its second request
            // is counted.
            m.ShowBox("File not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING, IDOK, "Save As");
            ++m.fileRequests;
        }
        if (how == Cancel || how == Missing)
            return;
        // Present for any name reached here: fixtures are recorded before loading, and the path is
        // set only by a load that had an entry.
        const std::optional<Texts> &entries = m.reads.at(name);
        if (entries) {
            // Success replaces the table, clears the selection and makes the file Save's target
            // and part of the title; the edit text and status keep their values.
            m.loaded = true;
            m.table = *entries;
            m.selection = -1;
            m.path = name;
            m.title = "Lexivane - [" + dir.File(name) + "]";
        } else {
            m.Unload();
            m.ShowBox("Can't load file", MB_OK | MB_ICONERROR, IDOK);
        }
        CheckFiles();
    }

    void Step()
    {
        // 15% row picks, 10% list keys, 4% Tab, 3% Enter or Space, 12% set text, 5% typing, 12%
        // Set, 11% Add, 10% Delete, 7% Save, 2% Close and 9% Load.
        int r = static_cast<int>(Rand(100));
        if (r < 15)
            PickRow();
        else if (r < 25)
            ListKey();
        else if (r < 29)
            Tab();
        else if (r < 32)
            KeyOnFocus();
        else if (r < 44)
            SetText();
        else if (r < 49)
            Type();
        else if (r < 61)
            Command(IDC_SET);
        else if (r < 72)
            Command(IDC_ADD);
        else if (r < 82)
            Command(IDC_DELETE);
        else if (r < 89)
            Command(IDC_SAVE);
        else if (r < 91)
            Command(IDC_CLOSE);
        else
            Command(IDC_LOAD);
    }

    // Every file holds what the model says, and no other file is there.
    void CheckFiles()
    {
        // Names come out in the map's order, which dir.Names() must match exactly, so an extra
        // file fails.
        Texts names;
        for (const auto &[name, bytes] : m.disk) {
            names.push_back(name);
            EXPECT_EQ(testfiles::ReadBytes(dir.File(name)), bytes) << name;
        }
        EXPECT_EQ(dir.Names(), names);
    }

    void CheckView()
    {
        EXPECT_EQ(ui.Title(), m.title);
        const std::vector<std::string> &rows = Control(IDC_ENTRY_LIST)->rows;
        // Reports only the sizes, since rows and texts can run to tens of thousands of bytes.
        EXPECT_TRUE(rows == m.table) << "rows: " << rows.size() << ", model: " << m.table.size();
        // The program's own entry table is checked beside the list's rows.
        bool same = EntryTable::Count() == m.table.size();
        for (size_t k = 0; same && k < m.table.size(); ++k)
            same = m.table[k] == EntryTable::At(k);
        EXPECT_TRUE(same) << "the entry table differs from the model";
        EXPECT_EQ(ui.Selection(IDC_ENTRY_LIST), m.selection);
        EXPECT_TRUE(Control(IDC_ENTRY_TEXT)->text == m.edit)
            << "edit box: " << EditText().size() << " bytes, model: " << m.edit.size();
        EXPECT_EQ(Status(), m.status);
        for (int id : kTabStops)
            EXPECT_EQ(ui.Enabled(id), m.Enabled(id)) << id;
        EXPECT_EQ(ui.FocusId(), m.focus);
        EXPECT_EQ(ui.FileRequests().size(), m.fileRequests);
        // Asserted so a count that differs stops the check before comparing against the wrong box.
        ASSERT_EQ(BoxCount(), m.boxes);
        if (m.boxes > 0) {
            EXPECT_EQ(LastBox().text, m.lastBox.text);
            EXPECT_EQ(LastBox().type, m.lastBox.type);
            EXPECT_EQ(LastBox().answer, m.lastBox.answer);
            EXPECT_EQ(LastBox().caption, m.lastBox.caption);
            EXPECT_EQ(LastBox().owner, ui.Dialog());
        }
        // No file stays open after any step.
        EXPECT_EQ(layer::OpenFileHandles(), 0);
    }

    // Seeded in the test body; every random choice draws from it, so one seed repeats a whole
    // session.
    std::mt19937_64 rng;
    Model m;
    std::vector<Fixture> fixtures = MakeFixtures();
    std::deque<std::string> recent;
};

TEST_F(RandomSessionTest, AgreesWithTheModelAfterEveryStep)
{
    const uint64_t seed = FromEnvironment("LEXIVANE_RANDOM_SEED", kDefaultSeed);
    const uint64_t steps = FromEnvironment("LEXIVANE_RANDOM_STEPS", kDefaultSteps);
    // With no tab stops NextStop never finds one and Press could never reach a button by keys.
    ASSERT_FALSE(kTabStops.empty()) << "the dialog template did not read";
    ASSERT_FALSE(kButtons.empty());
    rng.seed(seed);
    CheckView();
    for (uint64_t step = 0; step < steps; ++step) {
        Step();
        CheckView();
        // Stops at the first step with any failure; LEXIVANE_RANDOM_STEPS set to step + 1 reruns
        // up to and including it, and the last 25 actions are printed.
        if (HasFailure()) {
            std::ostringstream last;
            for (const std::string &what : recent)
                last << "  " << what << "\n";
            ADD_FAILURE() << "the session went wrong at step " << step << "; repeat with LEXIVANE_RANDOM_SEED=" << seed
                          << " LEXIVANE_RANDOM_STEPS=" << step + 1 << "\nlast steps:\n"
                          << last.str();
            return;
        }
    }
    // The settings are printed only when either variable was given.
    if (std::getenv("LEXIVANE_RANDOM_STEPS") != nullptr || std::getenv("LEXIVANE_RANDOM_SEED") != nullptr)
        std::cout << "random session: " << steps << " steps, seed " << seed << "\n";
}

} // namespace
