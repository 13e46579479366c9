// DrawIcon: the message box icons (error, question, warning, information)
// drawn with FLTK's shapes on a 32-pixel grid, scaled to the desktop.
#include "icons.h"

#include <FL/fl_draw.H>

#include "classic_look.h"

namespace fltkwin {

namespace {

// The icons are drawn on a 32-pixel grid; S turns a grid length into pixels
// on this desktop.
int S(int grid)
{
    return Scaled(grid);
}

// Outlines a line wide; at one pixel, X's thin lines, which a one-pixel wide
// line would not match pixel for pixel.
void OutlineStyle()
{
    if (LinePx() > 1)
        fl_line_style(FL_SOLID, LinePx());
}

// A white speech balloon with a tail at its lower left, outlined in black.
void DrawBalloon(int x, int y)
{
    fl_color(colour::kField);
    fl_pie(x + S(1), y + S(1), S(29), S(25), 0, 360);
    fl_polygon(x + S(7), y + S(21), x + S(13), y + S(24), x + S(5), y + S(31));
    fl_color(colour::kDarkShadow);
    OutlineStyle();
    fl_arc(x + S(1), y + S(1), S(29), S(25), 0, 360);
    fl_line(x + S(8), y + S(23), x + S(5), y + S(31));
    fl_line(x + S(5), y + S(31), x + S(13), y + S(25));
    fl_line_style(0);
}

} // namespace

void DrawIcon(IconKind icon, int x, int y)
{
    switch (icon) {
    case IconKind::NoIcon:
        return;
    case IconKind::Error:
        fl_color(fl_rgb_color(128, 0, 0)); // a shadow below and right
        fl_pie(x + S(3), y + S(3), S(29), S(29), 0, 360);
        fl_color(fl_rgb_color(255, 0, 0));
        fl_pie(x, y, S(29), S(29), 0, 360);
        fl_color(colour::kField);
        fl_line_style(FL_SOLID | FL_CAP_SQUARE, S(3));
        fl_line(x + S(9), y + S(9), x + S(19), y + S(19));
        fl_line(x + S(19), y + S(9), x + S(9), y + S(19));
        fl_line_style(0);
        return;
    case IconKind::Warning:
        fl_color(fl_rgb_color(255, 255, 0));
        fl_polygon(x + S(15), y + S(1), x + S(30), y + S(29), x + S(0), y + S(29));
        fl_color(colour::kDarkShadow);
        OutlineStyle();
        fl_loop(x + S(15), y + S(1), x + S(30), y + S(29), x + S(0), y + S(29));
        fl_line_style(0);
        fl_rectf(x + S(14), y + S(10), S(3), S(11));
        fl_rectf(x + S(14), y + S(23), S(3), S(3));
        return;
    case IconKind::Information:
        DrawBalloon(x, y);
        fl_color(fl_rgb_color(0, 0, 255));
        fl_rectf(x + S(14), y + S(5), S(4), S(4));
        fl_rectf(x + S(14), y + S(11), S(4), S(10));
        fl_rectf(x + S(12), y + S(11), S(2), S(2));
        fl_rectf(x + S(12), y + S(19), S(8), S(2));
        return;
    case IconKind::Question:
        DrawBalloon(x, y);
        fl_color(fl_rgb_color(0, 0, 255));
        fl_font(FL_HELVETICA_BOLD, S(20));
        fl_draw("?", 1, x + S(16) - static_cast<int>(fl_width("?", 1) / 2), y + S(21));
        return;
    }
}

} // namespace fltkwin
