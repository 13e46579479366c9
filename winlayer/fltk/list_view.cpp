// ListView: the list box's rows, selection and bar drawn from the core's
// records; clicks, drags and the wheel go to the core.
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "classic_look.h"
#include "widgets.h"

namespace fltkwin {

namespace {
constexpr int kWheelRows = 3; // rows one notch of the wheel scrolls
} // namespace

ListView::ListView(int x, int y, int w, int h, HWND control, int rowHeight, int tabWidth)
    : Fl_Group(x, y, w, h), control_(control), rowHeight_(std::max(1, rowHeight)), tabWidth_(tabWidth)
{
    box(FL_NO_BOX);
    int frame = 2 * LinePx(), barWidth = Scaled(kScrollbarWidth96);
    bar_ = new ClassicScrollbar(x + w - frame - barWidth, y + frame, barWidth, std::max(0, h - 2 * frame));
    bar_->callback(Scrolled, this);
    end();
    SyncBar();
}

int ListView::PageRows() const
{
    return std::max(1, (h() - 4 * LinePx()) / rowHeight_);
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

// Runs when the core changed the rows: a refill, an added or removed row.
void ListView::RowsChanged()
{
    SyncBar();
    redraw();
}

// Runs when the core moved the selection, by a key, a click or the program.
void ListView::SelectionChanged()
{
    SyncBar(); // the core may have scrolled the selection into view
    redraw();
}

// Runs when the user moved the bar (an arrow, the track or the thumb):
// scrolls the view through the core.
void ListView::Scrolled(Fl_Widget *, void *data)
{
    auto *list = static_cast<ListView *>(data);
    layer::UserScroll(list->control_, list->bar_->value());
    list->SyncBar();
    list->redraw();
}

int ListView::RowAt(int y) const
{
    int top = this->y() + 2 * LinePx();
    if (y < top || y >= this->y() + h() - 2 * LinePx())
        return -1;
    int row = control_->topIndex + (y - top) / rowHeight_;
    return row < static_cast<int>(control_->rows.size()) ? row : -1;
}

// Runs for each event FLTK sends the list: a left press picks the row under
// it (or just takes the focus below the last row), a drag picks the rows it
// passes over, the wheel scrolls, and presses on the bar go to the bar.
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
        int row = RowAt(std::clamp(Fl::event_y(), y() + 2 * LinePx(), y() + h() - 2 * LinePx() - 1));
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

// Runs when FLTK redraws the list: after its rows, selection, focus or
// scroll position changed; when only the bar moved, only the bar is drawn.
void ListView::draw()
{
    if (!(damage() & ~FL_DAMAGE_CHILD)) {
        if (bar_->visible())
            update_child(*bar_);
        return;
    }
    int X = x(), Y = y(), W = w(), H = h();
    DrawSunkenField(X, Y, W, H, colour::kField);
    int frame = 2 * LinePx();
    int innerX = X + frame, innerY = Y + frame, innerW = W - 2 * frame - (bar_->visible() ? bar_->w() : 0),
        innerH = H - 2 * frame;
    fl_push_clip(innerX, innerY, innerW, innerH);
    fl_font(kDialogFont, DialogFontSize());
    const auto &rows = control_->rows;
    int count = static_cast<int>(rows.size());
    int textX = innerX + Scaled(2);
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
