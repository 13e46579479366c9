// IconView: the static that shows a message box's icon.
#include <FL/fl_draw.H>

#include "classic_look.h"
#include "icons.h"
#include "widgets.h"

namespace fltkwin {

IconView::IconView(int x, int y, int w, int h, HWND control) : Fl_Widget(x, y, w, h), control_(control)
{
    box(FL_NO_BOX);
}

// Runs when FLTK redraws the static: when its window is first shown or
// uncovered; the icon itself never changes.
void IconView::draw()
{
    fl_color(colour::kFace);
    fl_rectf(x(), y(), w(), h());
    int size = Scaled(kIconPixels96);
    DrawIcon(control_->icon, x() + (w() - size) / 2, y() + (h() - size) / 2);
}

} // namespace fltkwin
