// ClassicScrollbar: the list box's bar with bevelled arrow buttons, never
// taking the focus or keys.
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "classic_look.h"
#include "widgets.h"

namespace fltkwin {

namespace {

void DrawArrowButton(int x, int y, int w, int h, bool up, bool pressed, bool active)
{
    fl_color(colour::kFace);
    fl_rectf(x, y, w, h);
    int t = LinePx();
    if (pressed)
        DrawFlatFrame(x, y, w, h, colour::kShadow);
    else
        DrawRaisedEdge(x, y, w, h);
    // A triangle four lines high, seven at its base.
    int shift = pressed ? t : 0;
    int cx = x + (w - t) / 2 + shift, top = y + (h - 4 * t) / 2 + shift;
    auto triangle = [&](int dx, int dy) {
        for (int i = 0; i < 4; ++i) {
            int half = up ? i : 3 - i;
            fl_rectf(cx - half * t + dx, top + i * t + dy, (2 * half + 1) * t, t);
        }
    };
    if (active) {
        fl_color(colour::kText);
        triangle(0, 0);
    } else {
        DrawEngraved(triangle);
    }
}

} // namespace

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

// Runs for each event FLTK sends the bar: keys and the focus are refused, and
// a press or release on an arrow redraws it before Fl_Scrollbar moves the bar.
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

// Runs when FLTK redraws the bar: after the list moved it or the user did,
// and while an arrow is held.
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
    // The track: a checker of the face and white, in squares a line wide.
    int t = LinePx();
    fl_color(colour::kFace);
    fl_rectf(X, trackY, W, trackH);
    fl_color(colour::kHighlight);
    for (int j = 0; j < trackH; j += t)
        for (int i = (j / t & 1) * t; i < W; i += 2 * t)
            fl_rectf(X + i, trackY + j, std::min(t, W - i), std::min(t, trackH - j));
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

} // namespace fltkwin
