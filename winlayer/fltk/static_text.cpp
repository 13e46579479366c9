// StaticText: a static control's text, with tabs, drawn engraved when disabled.
#include <FL/fl_draw.H>

#include "classic_look.h"
#include "widgets.h"

namespace fltkwin {

StaticText::StaticText(int x, int y, int w, int h, HWND control, int tabWidth)
    : Fl_Widget(x, y, w, h), control_(control), tabWidth_(tabWidth)
{
    box(FL_NO_BOX);
}

// Runs when FLTK redraws the static: when it is first shown, and after the
// core changed its text or enabled it or disabled it.
void StaticText::draw()
{
    fl_color(colour::kFace);
    fl_rectf(x(), y(), w(), h());
    fl_font(kDialogFont, DialogFontSize());
    DrawTextBlock(ScreenText(control_->text, true), x(), y(), w(), h(), control_->enabled, tabWidth_);
}

} // namespace fltkwin
