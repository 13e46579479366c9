// GLib's default main context served from FLTK's event loop, for the
// accessibility bridge, which talks to the desktop's bus through it.
#pragma once

namespace fltkwin {

// From now on, FLTK's loop watches the context's file descriptors and
// timeouts and dispatches what is ready.
void ServeGlibContext();
// Something was queued on the context (a message to send): dispatch it soon.
void WakeGlibContext();
// While another loop runs the context (GTK's, for its file chooser), FLTK's
// leaves it alone: two loops taking turns on one context keep each other busy
// and starve its drawing.
void LeaveGlibContext();
void TakeBackGlibContext();

} // namespace fltkwin
