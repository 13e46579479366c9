// FLTK waits in select(); GLib's sources are turned into FLTK's file
// descriptor watches and one timeout, rebuilt after each dispatch, so that the
// program sleeps until the bus or a GLib timer has something.
#include "glib_loop.h"

#include <FL/Fl.H>
#include <glib.h>

#include <map>
#include <vector>

namespace fltkwin {

namespace {

bool gServing = false;
bool gLeft = false;
bool gWakeQueued = false;
std::map<int, int> gWatched; // fd -> FLTK's FL_READ/FL_WRITE bits

void Dispatch();

void FdReady(int, void *)
{
    Dispatch();
}

void TimeoutReady(void *)
{
    gWakeQueued = false;
    Dispatch();
}

int FltkEvents(gushort events)
{
    int when = 0;
    if (events & (G_IO_IN | G_IO_HUP | G_IO_ERR))
        when |= FL_READ;
    if (events & G_IO_OUT)
        when |= FL_WRITE;
    return when;
}

// What the context waits on now, watched by FLTK instead.
void Rearm()
{
    GMainContext *context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return; // another thread runs it
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(8);
    gint timeout = -1;
    gint n;
    while ((n = g_main_context_query(context, G_MAXINT, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size()))
        fds.resize(n);
    fds.resize(n);
    g_main_context_release(context);

    std::map<int, int> wanted;
    for (const GPollFD &fd : fds)
        if (int when = FltkEvents(fd.events))
            wanted[fd.fd] |= when;
    for (auto &[fd, when] : gWatched)
        if (auto it = wanted.find(fd); it == wanted.end() || it->second != when)
            Fl::remove_fd(fd);
    for (auto &[fd, when] : wanted)
        if (auto it = gWatched.find(fd); it == gWatched.end() || it->second != when)
            Fl::add_fd(fd, when, FdReady);
    gWatched = std::move(wanted);

    Fl::remove_timeout(TimeoutReady);
    gWakeQueued = false;
    if (timeout >= 0) {
        Fl::add_timeout(timeout / 1000.0, TimeoutReady);
        gWakeQueued = timeout == 0;
    }
}

void Dispatch()
{
    if (gLeft)
        return;
    GMainContext *context = g_main_context_default();
    for (int i = 0; i < 64 && g_main_context_iteration(context, FALSE); ++i) {
    }
    Rearm();
}

} // namespace

void ServeGlibContext()
{
    if (gServing)
        return;
    gServing = true;
    Dispatch();
}

void WakeGlibContext()
{
    if (!gServing || gLeft || gWakeQueued)
        return;
    gWakeQueued = true;
    Fl::add_timeout(0.0, TimeoutReady);
}

void LeaveGlibContext()
{
    if (!gServing || gLeft)
        return;
    gLeft = true;
    for (auto &[fd, when] : gWatched)
        Fl::remove_fd(fd);
    gWatched.clear();
    Fl::remove_timeout(TimeoutReady);
    gWakeQueued = false;
}

void TakeBackGlibContext()
{
    if (!gLeft)
        return;
    gLeft = false;
    Dispatch();
}

} // namespace fltkwin
