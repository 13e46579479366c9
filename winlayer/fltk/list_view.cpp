#include "widgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <climits>

#include "classic_look.h"
#include "codepage.h"

namespace fltkwin {

namespace {

// The byte offset of the character after the first `chars` characters.
int ByteOffsetOfChar(const std::string &utf8, int chars)
{
    const char *p = utf8.c_str(), *end = p + utf8.size();
    while (p < end && chars-- > 0) {
        int len = 1;
        fl_utf8decode(p, end, &len);
        p += std::max(1, len);
    }
    return static_cast<int>(std::min(p, end) - utf8.c_str());
}

// A text engraved in the face, as a disabled control shows it.
void DrawEngravedLine(const std::string &utf8, int x, int baseline, int tabWidth, int right)
{
    fl_color(colour::kHighlight);
    DrawTextLine(utf8, x + 1, x + 1, baseline + 1, tabWidth, right);
    fl_color(colour::kShadow);
    DrawTextLine(utf8, x, x, baseline, tabWidth, right);
}

// ---- The icons, drawn in the classic manner, 32 pixels square ----

void DrawBalloon(int x, int y)
{
    // A white speech balloon with a tail at its lower left, outlined in black.
    fl_color(colour::kField);
    fl_pie(x + 1, y + 1, 29, 25, 0, 360);
    fl_polygon(x + 7, y + 21, x + 13, y + 24, x + 5, y + 31);
    fl_color(colour::kDarkShadow);
    fl_arc(x + 1, y + 1, 29, 25, 0, 360);
    fl_line(x + 8, y + 23, x + 5, y + 31);
    fl_line(x + 5, y + 31, x + 13, y + 25);
}

void DrawIcon(IconKind icon, int x, int y)
{
    switch (icon) {
    case IconKind::NoIcon:
        return;
    case IconKind::Error:
        fl_color(fl_rgb_color(128, 0, 0)); // a shadow below and right
        fl_pie(x + 3, y + 3, 29, 29, 0, 360);
        fl_color(fl_rgb_color(255, 0, 0));
        fl_pie(x, y, 29, 29, 0, 360);
        fl_color(colour::kField);
        fl_line_style(FL_SOLID | FL_CAP_SQUARE, 3);
        fl_line(x + 9, y + 9, x + 19, y + 19);
        fl_line(x + 19, y + 9, x + 9, y + 19);
        fl_line_style(0);
        return;
    case IconKind::Warning:
        fl_color(fl_rgb_color(255, 255, 0));
        fl_polygon(x + 15, y + 1, x + 30, y + 29, x + 0, y + 29);
        fl_color(colour::kDarkShadow);
        fl_loop(x + 15, y + 1, x + 30, y + 29, x + 0, y + 29);
        fl_rectf(x + 14, y + 10, 3, 11);
        fl_rectf(x + 14, y + 23, 3, 3);
        return;
    case IconKind::Information:
        DrawBalloon(x, y);
        fl_color(fl_rgb_color(0, 0, 255));
        fl_rectf(x + 14, y + 5, 4, 4);
        fl_rectf(x + 14, y + 11, 4, 10);
        fl_rectf(x + 12, y + 11, 2, 2);
        fl_rectf(x + 12, y + 19, 8, 2);
        return;
    case IconKind::Question:
        DrawBalloon(x, y);
        fl_color(fl_rgb_color(0, 0, 255));
        fl_font(FL_HELVETICA_BOLD, 20);
        fl_draw("?", 1, x + 16 - static_cast<int>(fl_width("?", 1) / 2), y + 21);
        return;
    }
}

} // namespace

// ---- PushButton ----

PushButton::PushButton(int x, int y, int w, int h) : Fl_Widget(x, y, w, h)
{
    box(FL_NO_BOX);
}

void PushButton::SetText(std::string utf8)
{
    text_ = std::move(utf8);
    redraw();
}

int PushButton::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE)
            return 0;
        tracking_ = sunk_ = true;
        redraw();
        if (onPress)
            onPress();
        return 1;
    case FL_DRAG:
        if (!tracking_)
            return 0;
        if (Fl::event_inside(this) != sunk_) {
            sunk_ = !sunk_;
            redraw();
        }
        return 1;
    case FL_RELEASE: {
        if (!tracking_)
            return 0;
        bool clicked = sunk_;
        tracking_ = sunk_ = false;
        redraw();
        if (clicked && onClick)
            onClick(); // may run a nested loop; the button outlives it
        return 1;
    }
    case FL_FOCUS: // FLTK's focus follows the owner's, never its own navigation
        return hasFocus && hasFocus() ? 1 : 0;
    case FL_UNFOCUS:
        return 1;
    default:
        return 0;
    }
}

void PushButton::draw()
{
    int X = x(), Y = y(), W = w(), H = h();
    bool focused = hasFocus && hasFocus();
    bool isDef = isDefault ? isDefault() : focused;
    fl_color(colour::kFace);
    fl_rectf(X, Y, W, H);
    int bx = X, by = Y, bw = W, bh = H;
    if (isDef) { // the button Enter would press wears a dark frame
        fl_color(colour::kDarkShadow);
        fl_rect(X, Y, W, H);
        ++bx, ++by, bw -= 2, bh -= 2;
    }
    if (sunk_) {
        fl_color(colour::kShadow);
        fl_rect(bx, by, bw, bh);
    } else {
        DrawRaisedEdge(bx, by, bw, bh);
    }

    fl_font(kDialogFont, kDialogFontSize);
    int shift = sunk_ ? 1 : 0;
    int textX = X + (W - TextLineWidth(text_, tabWidth)) / 2 + shift;
    int baseline = Y + (H - fl_height()) / 2 + fl_height() - fl_descent() + shift;
    fl_push_clip(bx + 2, by + 2, bw - 4, bh - 4);
    if (active_r()) {
        fl_color(colour::kText);
        DrawTextLine(text_, textX, textX, baseline, tabWidth, bx + bw - 2);
    } else {
        DrawEngravedLine(text_, textX, baseline, tabWidth, bx + bw - 2);
    }
    fl_pop_clip();
    if (focused)
        DrawFocusRect(X + 4, Y + 4, W - 8, H - 8, colour::kText);
}

// ---- StaticText ----

StaticText::StaticText(int x, int y, int w, int h, HWND control, int tabWidth)
    : Fl_Widget(x, y, w, h), control_(control), tabWidth_(tabWidth)
{
    box(FL_NO_BOX);
}

void StaticText::draw()
{
    fl_color(colour::kFace);
    fl_rectf(x(), y(), w(), h());
    fl_font(kDialogFont, kDialogFontSize);
    DrawTextBlock(ScreenText(control_->text, true), x(), y(), w(), h(), control_->enabled, tabWidth_);
}

// ---- IconView ----

IconView::IconView(int x, int y, int w, int h, HWND control) : Fl_Widget(x, y, w, h), control_(control)
{
    box(FL_NO_BOX);
}

void IconView::draw()
{
    fl_color(colour::kFace);
    fl_rectf(x(), y(), w(), h());
    DrawIcon(control_->icon, x() + (w() - IconPixels) / 2, y() + (h() - IconPixels) / 2);
}

// ---- EditBox ----

EditBox::EditBox(int x, int y, int w, int h, HWND control) : Fl_Input(x, y, w, h), control_(control)
{
    box(SunkenFieldBox);
    color(colour::kField);
    selection_color(colour::kSelection);
    textfont(kDialogFont);
    textsize(kDialogFontSize);
    textcolor(colour::kText);
    cursor_color(colour::kText);
    when(FL_WHEN_CHANGED);
    callback(UserChanged);
    ShowCoreText();
}

void EditBox::ShowCoreText()
{
    std::string shown = layer::AnsiToUtf8(control_->text);
    value(shown.c_str(), static_cast<int>(shown.size()));
    position(0);
}

int EditBox::handle(int event)
{
    // FLTK counts the UTF-8 bytes here and the core the ANSI bytes; FLTK may
    // take the longest UTF-8 the core's limit allows (three bytes a character)
    // and the core has the last word.
    maximum_size(static_cast<int>(std::min<long long>(INT_MAX, 3LL * std::max(0, control_->limit))));
    switch (event) {
    case FL_FOCUS:
        if (!layer::HasFocus(control_))
            return 0;
        break;
    case FL_PUSH:
        layer::UserFocus(control_);
        if (!layer::HasFocus(control_))
            return 1;
        break;
    }
    return Fl_Input::handle(event);
}

// Runs after every change the user makes: typing, deleting, pasting, undo.
void EditBox::UserChanged(Fl_Widget *widget, void *)
{
    auto *box = static_cast<EditBox *>(widget);
    std::string typed(box->value(), static_cast<size_t>(box->size()));
    layer::UserEditText(box->control_, layer::Utf8ToAnsi(typed)); // a refused text leaves the core's
    std::string shown = layer::AnsiToUtf8(box->control_->text);
    if (shown != typed) {
        int chars = fl_utf_nb_char(reinterpret_cast<const unsigned char *>(typed.c_str()), box->position());
        box->value(shown.c_str(), static_cast<int>(shown.size()));
        box->position(ByteOffsetOfChar(shown, chars));
    }
}

// ---- ClassicScrollbar ----

ClassicScrollbar::ClassicScrollbar(int x, int y, int w, int h) : Fl_Scrollbar(x, y, w, h)
{
    type(FL_VERTICAL);
    box(FL_NO_BOX);
    linesize(1);
    clear_visible_focus();
}

int ClassicScrollbar::ArrowHeight() const
{
    return h() >= 3 * w() ? w() : 0;
}

int ClassicScrollbar::handle(int event)
{
    switch (event) {
    case FL_FOCUS:
    case FL_KEYBOARD:
    case FL_SHORTCUT: // keys belong to the dialog, never to the bar
        return 0;
    case FL_PUSH: {
        int arrow = ArrowHeight(), ey = Fl::event_y();
        pressedArrow_ = ey < y() + arrow ? 1 : ey >= y() + h() - arrow ? 2 : 0;
        if (pressedArrow_)
            redraw();
        break;
    }
    case FL_RELEASE:
        if (pressedArrow_) {
            pressedArrow_ = 0;
            redraw();
        }
        break;
    }
    return Fl_Scrollbar::handle(event);
}

namespace {

void DrawArrowButton(int x, int y, int w, int h, bool up, bool pressed, bool active)
{
    fl_color(colour::kFace);
    fl_rectf(x, y, w, h);
    if (pressed) {
        fl_color(colour::kShadow);
        fl_rect(x, y, w, h);
    } else {
        DrawRaisedEdge(x, y, w, h);
    }
    // A triangle four rows high, seven pixels at its base.
    int shift = pressed ? 1 : 0;
    int cx = x + (w - 1) / 2 + shift, top = y + (h - 4) / 2 + shift;
    auto triangle = [&](int dx, int dy) {
        for (int i = 0; i < 4; ++i) {
            int half = up ? i : 3 - i;
            fl_xyline(cx - half + dx, top + i + dy, cx + half + dx);
        }
    };
    if (active) {
        fl_color(colour::kText);
        triangle(0, 0);
    } else {
        fl_color(colour::kHighlight);
        triangle(1, 1);
        fl_color(colour::kShadow);
        triangle(0, 0);
    }
}

} // namespace

void ClassicScrollbar::draw()
{
    int X = x(), Y = y(), W = w(), H = h();
    int arrow = ArrowHeight();
    bool active = active_r();
    if (arrow) {
        DrawArrowButton(X, Y, W, arrow, true, pressedArrow_ == 1, active);
        DrawArrowButton(X, Y + H - arrow, W, arrow, false, pressedArrow_ == 2, active);
    }
    int trackY = Y + arrow, trackH = H - 2 * arrow;
    // The track: a pixel checker of the face and white.
    fl_color(colour::kFace);
    fl_rectf(X, trackY, W, trackH);
    fl_color(colour::kHighlight);
    for (int j = 0; j < trackH; ++j)
        for (int i = (j & 1); i < W; i += 2)
            fl_point(X + i, trackY + j);
    if (!active || slider_size() >= 1.0 || trackH <= 0)
        return;
    // The thumb, placed as FLTK's scroll bar places it for its input.
    int size = std::max(static_cast<int>(slider_size() * trackH + .5), W / 2 + 1);
    double range = maximum() - minimum();
    double val = range != 0 ? (value() - minimum()) / range : 0.5;
    int pos = val >= 1.0 ? trackH - size : val <= 0.0 ? 0 : static_cast<int>(val * (trackH - size) + .5);
    fl_color(colour::kFace);
    fl_rectf(X, trackY + pos, W, size);
    DrawRaisedEdge(X, trackY + pos, W, size);
}

// ---- ListView ----

namespace {
constexpr int kScrollbarWidth = 16; // the classic width at 96 dots per inch
constexpr int kWheelRows = 3;       // rows one notch of the wheel scrolls
} // namespace

ListView::ListView(int x, int y, int w, int h, HWND control, int rowHeight, int tabWidth)
    : Fl_Group(x, y, w, h), control_(control), rowHeight_(std::max(1, rowHeight)), tabWidth_(tabWidth)
{
    box(FL_NO_BOX);
    bar_ = new ClassicScrollbar(x + w - 2 - kScrollbarWidth, y + 2, kScrollbarWidth, std::max(0, h - 4));
    bar_->callback(Scrolled, this);
    end();
    SyncBar();
}

int ListView::PageRows() const
{
    return std::max(1, (h() - 4) / rowHeight_);
}

void ListView::SyncBar()
{
    int count = static_cast<int>(control_->rows.size());
    int page = std::max(1, control_->pageRows);
    if (count > page) {
        bar_->value(control_->topIndex, page, 0, count);
        bar_->show();
    } else {
        bar_->hide();
    }
}

void ListView::RowsChanged()
{
    SyncBar();
    redraw();
}

void ListView::SelectionChanged()
{
    SyncBar(); // the core may have scrolled the selection into view
    redraw();
}

// The bar was moved by the user: scroll the view through the core.
void ListView::Scrolled(Fl_Widget *, void *data)
{
    auto *list = static_cast<ListView *>(data);
    layer::UserScroll(list->control_, list->bar_->value());
    list->SyncBar();
    list->redraw();
}

int ListView::RowAt(int y) const
{
    int top = this->y() + 2;
    if (y < top || y >= this->y() + h() - 2)
        return -1;
    int row = control_->topIndex + (y - top) / rowHeight_;
    return row < static_cast<int>(control_->rows.size()) ? row : -1;
}

int ListView::handle(int event)
{
    switch (event) {
    case FL_PUSH: {
        if (bar_->visible() && Fl::event_inside(bar_))
            return Fl_Group::handle(event);
        if (Fl::event_button() != FL_LEFT_MOUSE)
            return 1;
        int row = RowAt(Fl::event_y());
        if (row >= 0)
            layer::UserSelectRow(control_, row);
        else
            layer::UserFocus(control_);
        return 1;
    }
    case FL_DRAG:
    case FL_RELEASE: { // the selection follows the held button over the rows in view
        if (Fl::event_button() != FL_LEFT_MOUSE)
            return 1;
        int row = RowAt(std::clamp(Fl::event_y(), y() + 2, y() + h() - 3));
        if (row >= 0 && row != control_->curSel)
            layer::UserSelectRow(control_, row);
        return 1;
    }
    case FL_MOUSEWHEEL:
        if (Fl::event_dy() != 0) {
            layer::UserScroll(control_, control_->topIndex + kWheelRows * Fl::event_dy());
            SyncBar();
            redraw();
        }
        return 1;
    case FL_FOCUS:
        return layer::HasFocus(control_) ? 1 : 0;
    case FL_UNFOCUS:
        return 1;
    case FL_KEYBOARD:
    case FL_SHORTCUT:
        return 0;
    default:
        return Fl_Group::handle(event);
    }
}

void ListView::draw()
{
    if (!(damage() & ~FL_DAMAGE_CHILD)) {
        if (bar_->visible())
            update_child(*bar_);
        return;
    }
    int X = x(), Y = y(), W = w(), H = h();
    DrawSunkenField(X, Y, W, H, colour::kField);
    int innerX = X + 2, innerY = Y + 2, innerW = W - 4 - (bar_->visible() ? bar_->w() : 0), innerH = H - 4;
    fl_push_clip(innerX, innerY, innerW, innerH);
    fl_font(kDialogFont, kDialogFontSize);
    const auto &rows = control_->rows;
    int count = static_cast<int>(rows.size());
    int textX = innerX + 2;
    int first = std::clamp(control_->topIndex, 0, std::max(0, count - 1));
    for (int row = first, rowY = innerY; row < count && rowY < innerY + innerH; ++row, rowY += rowHeight_) {
        bool selected = row == control_->curSel;
        if (selected) {
            fl_color(colour::kSelection);
            fl_rectf(innerX, rowY, innerW, rowHeight_);
            fl_color(colour::kSelectionText);
        } else {
            fl_color(control_->enabled ? colour::kText : colour::kShadow);
        }
        DrawTextLine(ScreenText(rows[row], false), textX, textX, rowY + rowHeight_ - fl_descent(), tabWidth_,
                     innerX + innerW);
    }
    if (layer::HasFocus(control_) && control_->enabled) { // the dotted mark on the row the keys move from
        int caret = control_->curSel >= 0 ? control_->curSel : first;
        int rowY = innerY + (caret - first) * rowHeight_;
        if (caret >= first && rowY < innerY + innerH)
            DrawFocusRect(innerX, rowY, innerW, rowHeight_,
                          caret == control_->curSel ? fl_rgb_color(255, 255, 127) : colour::kText);
    }
    fl_pop_clip();
    if (bar_->visible())
        draw_child(*bar_);
}

} // namespace fltkwin
