#include "fltk_own_windows.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cmath>

#include "classic_look.h"
#include "dialog_window.h"

namespace fltkwin {

namespace {

int Times(int pixels, double scale)
{
    return static_cast<int>(std::lround(pixels * scale));
}

// Scales a widget's place (relative to its window) edge by edge, its texts,
// and the same for its children. Only the widget's own fields change: a group
// would otherwise move its children a second time.
void GrowWidget(Fl_Widget *widget, double scale)
{
    int x = Times(widget->x(), scale), y = Times(widget->y(), scale);
    widget->Fl_Widget::resize(x, y, Times(widget->x() + widget->w(), scale) - x,
                              Times(widget->y() + widget->h(), scale) - y);
    widget->labelsize(Times(widget->labelsize(), scale));
    if (auto *files = dynamic_cast<Fl_File_Browser *>(widget))
        files->textsize(Times(files->textsize(), scale)); // its icons too
    else if (auto *browser = dynamic_cast<Fl_Browser_ *>(widget))
        browser->textsize(Times(browser->textsize(), scale));
    else if (auto *input = dynamic_cast<Fl_Input_ *>(widget))
        input->textsize(Times(input->textsize(), scale));
    else if (auto *menu = dynamic_cast<Fl_Menu_ *>(widget))
        menu->textsize(Times(menu->textsize(), scale));
    if (Fl_Group *group = widget->as_group()) {
        for (int i = 0; i < group->children(); ++i)
            GrowWidget(group->child(i), scale);
        group->init_sizes();
    }
}

} // namespace

void GrowWindow(Fl_Window *window, double scale)
{
    int w = Times(window->w(), scale), h = Times(window->h(), scale);
    int middleX = window->x() + window->w() / 2, middleY = window->y() + window->h() / 2;
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh, middleX, middleY);
    // Without a resizable widget the window's children keep their places
    // while it changes size; they are grown one by one below.
    Fl_Widget *resizable = window->resizable();
    window->resizable(nullptr);
    window->size_range(w, h);
    window->resize(std::clamp(middleX - w / 2, sx, std::max(sx, sx + sw - w)),
                   std::clamp(middleY - h / 2, sy, std::max(sy, sy + sh - h)), w, h);
    for (int i = 0; i < window->children(); ++i)
        GrowWidget(window->child(i), scale);
    window->resizable(resizable);
    window->init_sizes();
    window->redraw();
}

GrowFltkWindows::GrowFltkWindows()
{
    if (LookScale() != 1.0)
        Fl::add_timeout(0.0, Look, this);
}

GrowFltkWindows::~GrowFltkWindows()
{
    Fl::remove_timeout(Look, this);
}

// Runs every few hundredths of a second while the watch lasts. Our dialogs
// are drawn to scale already; menus and tooltips (override windows) are laid
// out from their grown widgets' texts when they open.
void GrowFltkWindows::Look(void *self)
{
    auto *watch = static_cast<GrowFltkWindows *>(self);
    for (Fl_Window *window = Fl::first_window(); window; window = Fl::next_window(window)) {
        if (!window->shown() || window->override() || dynamic_cast<DialogWindow *>(window))
            continue;
        if (watch->grown_.insert(window).second)
            GrowWindow(window, LookScale());
    }
    Fl::repeat_timeout(0.02, Look, self);
}

} // namespace fltkwin
