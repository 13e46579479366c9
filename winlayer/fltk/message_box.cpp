// Keys: Tab, Shift+Tab and the arrows move between the buttons; Enter and
// Space press the focused one; Esc answers OK on an OK box and nothing on a
// Yes/No box; the close box answers OK or No.
#include "message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "dialog_manager.h"
#include "widgets.h"

namespace fltkwin {

namespace {

// The icon widget's fixed square side in pixels, also the icon's width and height in the box
// layout below.
constexpr int IconSize = 32;

// ---- The icons, drawn in the classic manner ----

void DrawBalloon(int x, int y) {
    // A white speech balloon with a tail at its lower left, outlined in black.
    fl_color(colour::Field);
    // The body and tail are filled white first and outlined after, so the black arc and tail lines
    // sit on top of the fill; the tail's upper edge, from (8,23) to (13,25), gets no line and so
    // runs into the body.
    fl_pie(x + 1, y + 1, 29, 25, 0, 360);
    fl_polygon(x + 7, y + 21, x + 13, y + 24, x + 5, y + 31);
    fl_color(colour::DarkShadow);
    fl_arc(x + 1, y + 1, 29, 25, 0, 360);
    fl_line(x + 8, y + 23, x + 5, y + 31);
    fl_line(x + 5, y + 31, x + 13, y + 25);
}

// Draws within a 32-pixel square whose top-left corner is (x, y); each case sets its own colours,
// and NoIcon draws nothing.
void DrawIcon(MessageIcon icon, int x, int y) {
    switch (icon) {
    case MessageIcon::NoIcon:
        return;
    case MessageIcon::Error:
        fl_color(fl_rgb_color(128, 0, 0)); // a shadow below and right
        fl_pie(x + 3, y + 3, 29, 29, 0, 360);
        fl_color(fl_rgb_color(255, 0, 0));
        fl_pie(x, y, 29, 29, 0, 360);
        fl_color(colour::Field);
        // The cross is drawn with 3-pixel square-capped lines; the style is reset to 0 right after
        // so later drawing is back to thin lines.
        fl_line_style(FL_SOLID | FL_CAP_SQUARE, 3);
        fl_line(x + 9, y + 9, x + 19, y + 19);
        fl_line(x + 19, y + 9, x + 9, y + 19);
        fl_line_style(0);
        return;
    case MessageIcon::Warning:
        fl_color(fl_rgb_color(255, 255, 0));
        fl_polygon(x + 15, y + 1, x + 30, y + 29, x + 0, y + 29);
        fl_color(colour::DarkShadow);
        fl_loop(x + 15, y + 1, x + 30, y + 29, x + 0, y + 29);
        fl_rectf(x + 14, y + 10, 3, 11);
        fl_rectf(x + 14, y + 23, 3, 3);
        return;
    case MessageIcon::Information:
        DrawBalloon(x, y);
        fl_color(fl_rgb_color(0, 0, 255));
        fl_rectf(x + 14, y + 5, 4, 4);
        fl_rectf(x + 14, y + 11, 4, 10);
        fl_rectf(x + 12, y + 11, 2, 2);
        fl_rectf(x + 12, y + 19, 8, 2);
        return;
    case MessageIcon::Question:
        DrawBalloon(x, y);
        fl_color(fl_rgb_color(0, 0, 255));
        fl_font(FL_HELVETICA_BOLD, 20);
        // Centres the glyph on x + 16 by subtracting half its measured width; y + 21 is the
        // baseline.
        fl_draw("?", 1, x + 16 - static_cast<int>(fl_width("?", 1) / 2), y + 21);
        return;
    }
}

// A draw-only widget that does not override handle.
class IconView : public Fl_Widget {
public:
    IconView(int x, int y, MessageIcon icon) : Fl_Widget(x, y, IconSize, IconSize), icon_(icon) {}
    void draw() override { DrawIcon(icon_, x(), y()); }

private:
    MessageIcon icon_;
};

// Keeps its own copy of the shown UTF-8 text and draws it in the dialog font with tab stops
// tabWidth pixels apart.
class TextView : public Fl_Widget {
public:
    TextView(int x, int y, int w, int h, std::string utf8, int tabWidth)
        : Fl_Widget(x, y, w, h), text_(std::move(utf8)), tabWidth_(tabWidth) {}
    void draw() override {
        fl_font(DialogFont, DialogFontSize);
        DrawTextBlock(text_, x(), y(), w(), h(), true, tabWidth_);
    }

private:
    std::string text_;
    int tabWidth_;
};

// Answer() stays 0 until a button, Esc on an OK box or the close box stores a dialog result ID;
// RunMessageBox polls it to end its loop.
class MessageWindow : public Fl_Double_Window {
public:
    MessageWindow(int w, int h, bool okBox) : Fl_Double_Window(w, h), okBox_(okBox) {
        box(FL_FLAT_BOX);
        color(colour::Face);
        // Replaces the window's default callback, so the close box stores an answer instead of
        // hiding the window, and the wait loop then ends on its own.
        callback(CloseRequested);
    }

    // A button's index is its place in buttons_ and the value focus_ compares with; the hooks
    // capture `this`, and the buttons are children of this window.
    void AddButton(PushButton *button, int answer) {
        int index = static_cast<int>(buttons_.size());
        buttons_.push_back(button);
        // A mouse press moves the focus to the button before the release, and only the release
        // over it stores the answer.
        button->onPress = [this, index] { MoveFocus(index); };
        button->onClick = [this, answer] { answer_ = answer; };
        button->hasFocus = [this, index] { return focus_ == index; };
    }

    int Answer() const { return answer_; }

    // Takes keys whether they come as FL_KEYBOARD or, when the focused button declines them, as
    // FL_SHORTCUT.
    int handle(int event) override {
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            int count = static_cast<int>(buttons_.size());
            bool back = Fl::event_state(FL_SHIFT) != 0;
            switch (Fl::event_key()) {
            case FL_Tab:
            case 0xfe20: // X's ISO_Left_Tab: Shift+Tab on many layouts
                // Adding count - 1 steps back one place without going negative: with two buttons
                // and focus 0, Shift+Tab gives (0 + 1) % 2 = 1.
                MoveFocus((focus_ + (back || Fl::event_key() == 0xfe20 ? count - 1 : 1)) % count);
                return 1;
            case FL_Left:
            case FL_Up:
                // With one button every move yields 0, and MoveFocus returns at once.
                MoveFocus((focus_ + count - 1) % count);
                return 1;
            case FL_Right:
            case FL_Down:
                MoveFocus((focus_ + 1) % count);
                return 1;
            case FL_Enter:
            case FL_KP_Enter:
            case ' ':
                // Enter and Space call onClick directly, so the answer is set without the button
                // being drawn pressed.
                buttons_[focus_]->onClick();
                return 1;
            case FL_Escape:
                if (okBox_)
                    answer_ = IDOK;
                return 1; // a Yes/No box has no answer for Esc
            }
        }
        // Mouse and other events go on to the group, which passes them to the buttons.
        return Fl_Double_Window::handle(event);
    }

private:
    // focus_ must change before take_focus, because PushButton accepts FL_FOCUS only while its
    // hasFocus hook says so; both buttons are redrawn so the focus mark moves.
    void MoveFocus(int index) {
        if (index == focus_)
            return;
        buttons_[focus_]->redraw();
        focus_ = index;
        buttons_[focus_]->redraw();
        buttons_[focus_]->take_focus();
    }

    // The close box: OK on an OK box, No on a Yes/No box.
    static void CloseRequested(Fl_Widget *window, void *) {
        // The cast holds because this callback is installed only in MessageWindow's constructor.
        auto *box = static_cast<MessageWindow *>(window);
        box->answer_ = box->okBox_ ? IDOK : IDNO;
    }

    std::vector<PushButton *> buttons_;
    int focus_ = 0; // the first button is the default and has the focus
    int answer_ = 0;
    bool okBox_;
};

} // namespace

int RunMessageBox(Fl_Window *owner, std::string_view text, std::string_view caption, MessageIcon icon,
                  MessageButtons buttons, BaseUnits units) {
    // Converts a size only, with origin 0,0, and callers pick .cx or .cy from it.
    auto dlu = [&](int x, int y) { return layer::DialogUnitsToPixels(0, 0, x, y, units.x, units.y); };
    const int marginX = dlu(8, 0).cx, marginY = dlu(0, 8).cy;
    const int buttonW = dlu(50, 0).cx, buttonH = dlu(0, 14).cy, buttonGap = dlu(4, 0).cx;
    const int iconGap = icon == MessageIcon::NoIcon ? 0 : dlu(8, 0).cx;
    // Tab stops fall every eight times units.x pixels.
    const int tabWidth = 8 * units.x;

    std::string shown = ScreenText(text, true);
    // Sets the font before TextLineWidth and fl_height below measure with it.
    fl_font(DialogFont, DialogFontSize);
    int textW = 0, lines = 0;
    // Because pos <= size, a final empty segment still counts: "ab\ncd" gives 2 lines, "a\n" also
    // 2, and empty text 1.
    for (size_t pos = 0; pos <= shown.size(); ++lines) {
        size_t end = std::min(shown.find('\n', pos), shown.size());
        textW = std::max(textW, TextLineWidth(std::string_view(shown).substr(pos, end - pos), tabWidth));
        pos = end + 1;
    }
    int textH = lines * fl_height();

    // Each label pairs with the answer its button returns; the first button starts with the focus.
    std::vector<std::pair<const char *, int>> labels;
    if (buttons == MessageButtons::YesNo)
        labels = {{"Yes", IDYES}, {"No", IDNO}};
    else
        labels = {{"OK", IDOK}};
    int count = static_cast<int>(labels.size());
    // With two buttons of 75 pixels and a 6-pixel gap, the row is 2*75 + 6 = 156 wide.
    int buttonsW = count * buttonW + (count - 1) * buttonGap;

    int iconW = icon == MessageIcon::NoIcon ? 0 : IconSize;
    // The icon and the text are each centred vertically within this height.
    int contentH = std::max(iconW, textH);
    // The wider of the icon-and-text row and the button row, plus both margins and one pixel,
    // matching the TextView's width of textW + 1; only the width is then cut to the screen's work
    // area.
    int W = std::max(iconW + iconGap + textW, buttonsW) + 2 * marginX + 1;
    int H = marginY + contentH + marginY + buttonH + marginY;
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    W = std::min(W, sw);

    auto window = std::make_unique<MessageWindow>(W, H, buttons == MessageButtons::Ok);
    window->copy_label(layer::AnsiToUtf8(caption).c_str());
    window->xclass("Lexivane");
    // Equal minimum and maximum fix the window's size.
    window->size_range(W, H, W, H);
    if (iconW)
        new IconView(marginX, marginY + (contentH - IconSize) / 2, icon);
    new TextView(marginX + iconW + iconGap, marginY + (contentH - textH) / 2, textW + 1, textH, shown, tabWidth);
    int bx = (W - buttonsW) / 2, by = marginY + contentH + marginY;
    for (const auto &[label, answer] : labels) {
        auto *button = new PushButton(bx, by, buttonW, buttonH);
        button->SetText(label);
        window->AddButton(button, answer);
        bx += buttonW + buttonGap;
    }
    window->end();

    // Over the middle of the owner, or of the screen, and within the screen.
    int cx = owner && owner->shown() ? owner->x() + owner->w() / 2 : sx + sw / 2;
    int cy = owner && owner->shown() ? owner->y() + owner->h() / 2 : sy + sh / 2;
    // W never exceeds sw, so the x range is valid; H is not cut, so std::max keeps the y range's
    // upper bound at or above sy, and a box taller than the work area sits at its top.
    window->position(std::clamp(cx - W / 2, sx, sx + sw - W), std::clamp(cy - H / 2, sy, std::max(sy, sy + sh - H)));
    window->set_modal();
    window->show();
    // A nested event loop: set_modal keeps the other windows from taking input until an answer is
    // set.
    while (!window->Answer())
        Fl::wait();
    int answer = window->Answer();
    // Hidden before the unique_ptr deletes the window on return.
    window->hide();
    return answer;
}

} // namespace fltkwin
