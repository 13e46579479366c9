// Starting the ATK bridge: the toolkit's part of ATK (AtkUtil: the root,
// the global event and key listeners the bridge adds), and whether there is
// a bus to find at all, so that a desktop without one costs nothing.
#include "accessibility_bus.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <atk-bridge.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "accessible_objects.h"
#include "glib_loop.h"

namespace fltkwin {

namespace {

enum class Bridge { NotTried, Starting, Up, Off };
Bridge gBridge = Bridge::NotTried;
void (*gWhenHeard)() = nullptr;

// The global event listeners the bridge adds through AtkUtil: each an
// emission hook on the named signal ("ATK:AtkObject:state-change").
struct Hook {
    guint signal;
    gulong id;
};
std::map<guint, Hook> gHooks;
guint gNextHook = 1;

void Heard(void *)
{
    if (gWhenHeard && !gHooks.empty())
        gWhenHeard();
}

// The bridge adds its listeners all at once when the first screen reader
// appears on the bus; what is on the screen is told once they are all in.
guint AddGlobalListener(GSignalEmissionHook listener, const gchar *eventType)
{
    if (gHooks.empty()) {
        Fl::remove_timeout(Heard);
        Fl::add_timeout(0.0, Heard);
    }
    guint id = 0;
    gchar **parts = g_strsplit(eventType, ":", 3);
    if (g_strv_length(parts) == 3) {
        GType type = g_type_from_name(parts[1]);
        guint signal = type ? g_signal_lookup(parts[2], type) : 0;
        if (signal) {
            id = gNextHook++;
            gHooks[id] = {signal, g_signal_add_emission_hook(signal, 0, listener, g_strdup(eventType), g_free)};
        }
    }
    g_strfreev(parts);
    return id;
}

void RemoveGlobalListener(guint id)
{
    if (auto it = gHooks.find(id); it != gHooks.end()) {
        g_signal_remove_emission_hook(it->second.signal, it->second.id);
        gHooks.erase(it);
    }
}

// The key-event listeners the bridge adds through AtkUtil, so that a screen
// reader hears each key before the window acts on it (and may keep it, for a
// command of its own).
struct KeyListener {
    AtkKeySnoopFunc listener;
    gpointer data;
};
std::map<guint, KeyListener> gKeyListeners;
guint gNextKeyListener = 1;

guint AddKeyEventListener(AtkKeySnoopFunc listener, gpointer data)
{
    guint id = gNextKeyListener++;
    gKeyListeners[id] = {listener, data};
    return id;
}

void RemoveKeyEventListener(guint id)
{
    gKeyListeners.erase(id);
}

// Each key the window gets goes to the listeners first; one of them may
// keep it from the window.
int HearKey(void *event, void *)
{
    auto *x = static_cast<XEvent *>(event);
    if ((x->type != KeyPress && x->type != KeyRelease) || gKeyListeners.empty())
        return 0;
    char latin1[16];
    KeySym keysym = NoSymbol;
    int length = XLookupString(&x->xkey, latin1, sizeof latin1 - 1, &keysym, nullptr);
    latin1[length > 0 ? length : 0] = '\0';
    // XLookupString's text is Latin-1; a key's symbol up to 0xFF is the same
    // character, and above it, from 0x1000000, a Unicode one.
    std::string text;
    if (keysym >= 0x20 && keysym <= 0xFF) {
        char utf8[8];
        text.assign(utf8, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(keysym), utf8)));
    } else if (keysym >= 0x1000000 && keysym <= 0x110FFFF) {
        char utf8[8];
        text.assign(utf8, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(keysym - 0x1000000), utf8)));
    } else {
        text = length == 1 ? latin1 : "";
    }
    return AccessibleKeyHeard(x->type == KeyPress, x->xkey.state, keysym, text.c_str(), x->xkey.keycode, x->xkey.time)
               ? 1
               : 0;
}

AtkObject *GetRoot()
{
    return AccessibleRoot();
}

const gchar *ToolkitName()
{
    return "FLTK";
}

const gchar *ToolkitVersion()
{
    return "1.3";
}

// What the bridge asks of the toolkit through AtkUtil.
void SetUpAtkUtil()
{
    auto *util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = GetRoot;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    util->add_global_event_listener = AddGlobalListener;
    util->remove_global_event_listener = RemoveGlobalListener;
    util->add_key_event_listener = AddKeyEventListener;
    util->remove_key_event_listener = RemoveKeyEventListener;
    // The interfaces' signals exist once each interface is initialised.
    for (GType iface : {ATK_TYPE_COMPONENT, ATK_TYPE_TEXT, ATK_TYPE_ACTION, ATK_TYPE_SELECTION, ATK_TYPE_WINDOW})
        g_type_default_interface_ref(iface);
}

// The bus is there when its address is given, when a session bus is (which
// starts one on demand), or when the X server's root window names one.
bool BusToTry()
{
    const char *off = getenv("NO_AT_BRIDGE");
    if (off && strcmp(off, "1") == 0)
        return false;
    for (const char *name : {"AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"})
        if (const char *value = getenv(name); value && *value)
            return true;
    if (!fl_display)
        return false;
    Atom property = XInternAtom(fl_display, "AT_SPI_BUS", True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), property, 0, 0, False, AnyPropertyType, &type,
                       &format, &items, &after, &data);
    if (data)
        XFree(data);
    return type != None;
}

// The bridge's own complaints (no registry on the bus, say) are not the
// user's business.
void Quiet(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}

void StartBridge(void *)
{
    if (!BusToTry()) {
        gBridge = Bridge::Off;
        return;
    }
    for (const char *domain : {"atk-bridge", "dbind", "Atspi", "Atk"})
        g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION), Quiet,
                          nullptr);
    if (!g_get_prgname())
        g_set_prgname("lexivane");
    SetUpAtkUtil();
    Fl::add_system_handler(HearKey, nullptr);
    atk_bridge_adaptor_init(nullptr, nullptr);
    gBridge = Bridge::Up;
    ServeGlibContext();
}

} // namespace

bool AccessibleKeyHeard(bool press, unsigned state, unsigned long keysym, const char *text, unsigned keycode,
                        unsigned long time)
{
    if (gKeyListeners.empty())
        return false;
    // What the screen reader says of the key: its character where it has one
    // that shows (or Control is held), else the key's name ("BackSpace",
    // "space", "Left"), as GTK gives it.
    gunichar c = text[0] != '\0' ? g_utf8_get_char_validated(text, -1) : 0;
    bool shows = c != 0 && c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) &&
                 (g_unichar_isgraph(c) || (state & ControlMask) != 0);
    const char *name = XKeysymToString(static_cast<KeySym>(keysym));
    std::string said = shows ? text : name ? name : "";
    AtkKeyEventStruct key = {};
    key.type = press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    key.state = state;
    key.keyval = static_cast<guint>(keysym);
    key.length = static_cast<gint>(said.size());
    key.string = said.data();
    key.keycode = static_cast<guint16>(keycode);
    key.timestamp = static_cast<guint32>(time);
    bool kept = false;
    // A listener may remove itself while it is called.
    std::map<guint, KeyListener> listeners = gKeyListeners;
    for (const auto &[id, one] : listeners)
        kept = one.listener(&key, one.data) != 0 || kept;
    return kept;
}

void StartBridgeSoon(void (*whenHeard)())
{
    if (gBridge != Bridge::NotTried)
        return;
    // Once the window is drawn: finding the bus takes a round trip or two.
    gBridge = Bridge::Starting;
    gWhenHeard = whenHeard;
    Fl::add_timeout(0.0, StartBridge);
}

bool BridgeUp()
{
    return gBridge == Bridge::Up;
}

} // namespace fltkwin
