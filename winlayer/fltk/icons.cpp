#include "icons.h"

#include <FL/fl_draw.H>

#include "classic_look.h"

namespace fltkwin {

namespace {

// A white speech balloon with a tail at its lower left, outlined in black.
void DrawBalloon(int x, int y)
{
    fl_color(colour::kField);
    fl_pie(x + 1, y + 1, 29, 25, 0, 360);
    fl_polygon(x + 7, y + 21, x + 13, y + 24, x + 5, y + 31);
    fl_color(colour::kDarkShadow);
    fl_arc(x + 1, y + 1, 29, 25, 0, 360);
    fl_line(x + 8, y + 23, x + 5, y + 31);
    fl_line(x + 5, y + 31, x + 13, y + 25);
}

} // namespace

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

} // namespace fltkwin
