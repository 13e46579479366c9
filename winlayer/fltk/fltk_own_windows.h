// FLTK's own windows (its file chooser, and the boxes and the favourites
// window it opens) lay themselves out in pixels for 96 DPI. While one of them
// may come up, a GrowFltkWindows grows each by the desktop's factor when it is
// first seen on the screen: places, sizes and texts alike.
#pragma once

#include <set>

class Fl_Window;

namespace fltkwin {

class GrowFltkWindows {
public:
    GrowFltkWindows(); // watches only where the factor is not 1
    ~GrowFltkWindows();
    GrowFltkWindows(const GrowFltkWindows &) = delete;
    GrowFltkWindows &operator=(const GrowFltkWindows &) = delete;

private:
    static void Look(void *self);
    std::set<Fl_Window *> grown_;
};

// Grows a window laid out for 96 DPI by `scale`, keeping its middle where it
// was and the whole of it on the screen's work area.
void GrowWindow(Fl_Window *window, double scale);

} // namespace fltkwin
