// MessageBoxA as a dialog of the core: its layout from the text's size, and
// the answer that each key, click and close request gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless_driver.h"
#include "windows_api.h"

using layer::Key;

namespace {

using Steps = std::function<void(headless::Driver &)>;

Steps Keys(std::vector<std::pair<Key, bool>> keys)
{
    return [keys](headless::Driver &d) {
        for (auto [key, shift] : keys) {
            d.Key(key, shift);
            d.KeyUp(key);
        }
    };
}

} // namespace

// Enter presses the default button; Tab and the arrows walk the buttons,
// wrapping; Esc and the close box answer IDOK on an OK box, IDCANCEL where
// there is a Cancel button, and nothing on a Yes/No box, which stays up (the
// driver then ends it with ranOutResult).
TEST(MessageBox, EachKeyAndClickGivesTheWindowsAnswer)
{
    const int up = static_cast<int>(headless::Driver::ranOutResult);
    struct Case {
        const char *what;
        UINT type;
        Steps steps;
        int answer;
    };
    const Case cases[] = {
        {"OK: Enter", MB_OK, Keys({{Key::Enter, false}}), IDOK},
        {"OK: Space", MB_OK, Keys({{Key::Space, false}}), IDOK},
        {"OK: Esc", MB_OK, Keys({{Key::Escape, false}}), IDOK},
        {"OK: the close box", MB_OK, [](headless::Driver &d) { d.CloseBox(); }, IDOK},
        {"OK/Cancel: Enter", MB_OKCANCEL, Keys({{Key::Enter, false}}), IDOK},
        {"OK/Cancel: Esc", MB_OKCANCEL, Keys({{Key::Escape, false}}), IDCANCEL},
        {"OK/Cancel: the close box", MB_OKCANCEL, [](headless::Driver &d) { d.CloseBox(); }, IDCANCEL},
        {"OK/Cancel: Tab, Enter", MB_OKCANCEL, Keys({{Key::Tab, false}, {Key::Enter, false}}), IDCANCEL},
        {"OK/Cancel, second default: Enter", MB_OKCANCEL | MB_DEFBUTTON2, Keys({{Key::Enter, false}}), IDCANCEL},
        {"Yes/No: Enter", MB_YESNO, Keys({{Key::Enter, false}}), IDYES},
        {"Yes/No, second default: Enter", MB_YESNO | MB_DEFBUTTON2, Keys({{Key::Enter, false}}), IDNO},
        {"Yes/No, third default: the first", MB_YESNO | 0x200, Keys({{Key::Enter, false}}), IDYES},
        {"Yes/No: Tab, Enter", MB_YESNO, Keys({{Key::Tab, false}, {Key::Enter, false}}), IDNO},
        {"Yes/No: Shift+Tab wraps", MB_YESNO, Keys({{Key::Tab, true}, {Key::Enter, false}}), IDNO},
        {"Yes/No: Tab twice wraps", MB_YESNO, Keys({{Key::Tab, false}, {Key::Tab, false}, {Key::Enter, false}}), IDYES},
        {"Yes/No: Right, Space", MB_YESNO, Keys({{Key::Right, false}, {Key::Space, false}}), IDNO},
        {"Yes/No: Left wraps", MB_YESNO, Keys({{Key::Left, false}, {Key::Enter, false}}), IDNO},
        {"Yes/No: Down, Up", MB_YESNO, Keys({{Key::Down, false}, {Key::Up, false}, {Key::Enter, false}}), IDYES},
        {"Yes/No: Home and End do nothing", MB_YESNO, Keys({{Key::End, false}, {Key::Enter, false}}), IDYES},
        {"Yes/No: a click on No", MB_YESNO, [](headless::Driver &d) { d.Click(IDNO); }, IDNO},
        {"Yes/No: Esc", MB_YESNO, Keys({{Key::Escape, false}}), up},
        {"Yes/No: the close box", MB_YESNO, [](headless::Driver &d) { d.CloseBox(); }, up},
        {"Yes/No: Esc, then Enter", MB_YESNO, Keys({{Key::Escape, false}, {Key::Enter, false}}), IDYES},
        // The mnemonics of "&Yes" and "&No", either case, with or without Alt.
        {"Yes/No: y", MB_YESNO, [](headless::Driver &d) { d.Char('y'); }, IDYES},
        {"Yes/No: N", MB_YESNO, [](headless::Driver &d) { d.Char('N'); }, IDNO},
        {"Yes/No: Alt+Y", MB_YESNO, [](headless::Driver &d) { d.Char('Y', true); }, IDYES},
        {"Yes/No: another letter", MB_YESNO, [](headless::Driver &d) { d.Char('o'); }, up},
        {"OK: O, which is no mnemonic", MB_OK, [](headless::Driver &d) { d.Char('o'); }, up},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        headless::Driver ui;
        ui.AnswerMessageBoxWith(c.steps);
        EXPECT_EQ(MessageBoxA(nullptr, "Question?", "Lexivane", c.type | MB_ICONQUESTION), c.answer);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].answer, c.answer);
        EXPECT_EQ(ui.Dialog(), nullptr); // the box is gone
    }
}

// The icon, then the text at its measured size, then the buttons centred
// below both; the focus starts on the default button.
TEST(MessageBox, IsLaidOutFromItsTextsSize)
{
    headless::Driver ui;
    ui.AnswerMessageBoxWith([](headless::Driver &d) {
        HWND box = d.Dialog();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->messageBox);
        EXPECT_EQ(d.Title(), "Caption");
        HWND text = GetDlgItem(box, layer::kMessageBoxTextId);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "Twelve chars\nand\tmore");
        EXPECT_EQ(text->cx, 4 * 12); // the headless font: four units a character
        EXPECT_EQ(text->cy, 2 * 8);
        HWND icon = box->controls.front();
        EXPECT_EQ(icon->icon, IconKind::Warning);
        EXPECT_LE(icon->x + icon->cx, text->x);
        HWND yes = GetDlgItem(box, IDYES), no = GetDlgItem(box, IDNO);
        ASSERT_TRUE(yes && no);
        EXPECT_EQ(yes->text, "&Yes");
        EXPECT_EQ(no->text, "&No");
        EXPECT_GT(yes->y, text->y + text->cy);
        EXPECT_EQ(yes->y, no->y);
        EXPECT_LT(yes->x + yes->cx, no->x);
        EXPECT_EQ(yes->x, box->cx - (no->x + no->cx)); // centred
        EXPECT_GE(box->cx, text->x + text->cx);
        EXPECT_GE(box->cy, yes->y + yes->cy);
        EXPECT_EQ(d.FocusId(), IDNO);
        EXPECT_EQ(d.DefaultId(), IDNO);
        d.Key(Key::Tab);
        EXPECT_EQ(d.DefaultId(), IDYES); // the default follows the focus between buttons
        d.Key(Key::Enter);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Twelve chars\nand\tmore", "Caption", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2),
              IDYES);
}

TEST(MessageBox, WithoutABackendOrCaption)
{
    // No backend is misuse, which a debug build of the layer aborts on.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), 0), "no backend");
    headless::Driver ui;
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(ui.MessageBoxes()[0].text, "");
}
