// Kept apart from the layer's headers: the X headers define names (None,
// Bool, Status) that clash with the layer's.
#include "keyboard_owner.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <string>

namespace fltkwin {

namespace {

bool gXError = false;

int NoteError(Display *, XErrorEvent *)
{
    gXError = true;
    return 0;
}

// Runs `requests` with X errors noted instead of reported: a window may go
// between our look at it and our request. True when none came.
template <typename Requests> bool WithoutErrors(Requests requests)
{
    XSync(fl_display, False); // errors of earlier requests go where they always go
    gXError = false;
    XErrorHandler before = XSetErrorHandler(NoteError);
    requests();
    XSync(fl_display, False);
    XSetErrorHandler(before);
    return !gXError;
}

// The window that `holder`'s _NET_SUPPORTING_WM_CHECK names; None without one.
Window CheckWindowOf(Window holder)
{
    Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    Window named = None;
    if (XGetWindowProperty(fl_display, holder, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && items == 1 && data)
        named = static_cast<Window>(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return named;
}

// A window manager that has ended may leave its property on the root behind;
// its check window is then gone, or no longer names itself.
bool CheckWindowStands()
{
    Window root = RootWindow(fl_display, fl_screen);
    Window check = CheckWindowOf(root);
    if (check == None)
        return false;
    Window named = None;
    bool fine = WithoutErrors([&] { named = CheckWindowOf(check); });
    return fine && named == check;
}

// Runs for every X event of our display, before FLTK handles it.
int TakeOnMap(void *event, void *)
{
    auto *x = static_cast<XEvent *>(event);
    if (x->type != MapNotify || x->xmap.override_redirect || x->xmap.event != x->xmap.window)
        return 0;
    Fl_Window *window = fl_find(x->xmap.window);
    if (window && !window->parent() && !window->override())
        TakeKeyboard(x->xmap.window);
    return 0;
}

} // namespace

bool WindowManagerRunning()
{
    if (!fl_display)
        return false;
    std::string selection = "WM_S" + std::to_string(fl_screen);
    if (XGetSelectionOwner(fl_display, XInternAtom(fl_display, selection.c_str(), False)) != None)
        return true;
    return CheckWindowStands();
}

void TakeKeyboardOnShow()
{
    static bool watching = false;
    if (!watching) {
        Fl::add_system_handler(TakeOnMap, nullptr);
        watching = true;
    }
}

void TakeKeyboard(unsigned long xid)
{
    if (!fl_display || xid == None || WindowManagerRunning())
        return;
    WithoutErrors([xid] {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(fl_display, xid, &attributes) && attributes.map_state == IsViewable)
            XSetInputFocus(fl_display, xid, RevertToPointerRoot, CurrentTime);
    });
}

void TakeKeyboard(Fl_Window *window)
{
    if (window && window->shown())
        TakeKeyboard(fl_xid(window));
}

void TakeKeyboardBack(Fl_Window *window)
{
    if (!fl_display || !window || !window->shown())
        return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(fl_display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == RootWindow(fl_display, fl_screen))
        TakeKeyboard(window);
}

} // namespace fltkwin
