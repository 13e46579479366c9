// Which window has the keyboard on a display without a window manager.
// There nothing moves the X input focus: it stays with whatever window the
// pointer is over, and FLTK, which learns that it has the keyboard only from
// focus events, then gives no widget the keys (a key's release, typing into
// the edit box). So a window of ours takes the keyboard itself when it is
// shown or clicked, as a window manager would give it, and a dialog takes it
// back when a box or chooser over it goes. Where a window manager runs,
// nothing here acts: the window manager decides.
#pragma once

class Fl_Window;

namespace fltkwin {

// Whether a window manager runs on our display's screen: one that holds the
// screen's WM_Sn selection, or one that names its check window on the root
// (_NET_SUPPORTING_WM_CHECK, checked to be still there).
bool WindowManagerRunning();

// From now on each of our top-level windows takes the keyboard when it comes
// on the screen (menus and tooltips never do). Once per process is enough.
void TakeKeyboardOnShow();

// The window (ours, or GTK's by its X id) takes the keyboard now, if no
// window manager runs and the window is on the screen.
void TakeKeyboard(unsigned long xid);
void TakeKeyboard(Fl_Window *window);

// As TakeKeyboard, but only when no window has the keyboard (the one that
// had it has gone): a dialog when the box or chooser over it is gone, but
// never from another program that took the keyboard meanwhile.
void TakeKeyboardBack(Fl_Window *window);

} // namespace fltkwin
