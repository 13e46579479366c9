// GTK 3 and GLib as the desktop backend calls them: loaded at run time where
// libgtk-3.so.0 can be opened (the program never links GTK), each function
// looked up by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fltkwin {

// The few GTK 3 and GLib types and functions used here, as their C interface
// has them: objects are opaque pointers, gboolean and enums are ints.
using gboolean = int;
using gpointer = void *;
using GtkWidget = void;
using GtkFileFilter = void;
using GtkEntryCompletion = void;
using GType = size_t;
using GtkCallback = void (*)(GtkWidget *, gpointer);
using GCallback = void (*)();
using GLogFunc = void (*)(const char *domain, int level, const char *message, gpointer data);
using GLogWriterFunc = int (*)(int level, const void *fields, size_t count, gpointer data);
using GPrintFunc = void (*)(const char *text);
using GUnixFDSourceFunc = gboolean (*)(int fd, int condition, gpointer data);

// A key event as GDK 3 lays it out (GdkEventKey).
struct GdkEventKey {
    int type; // kKeyPress or kKeyRelease
    void *window;
    int8_t sendEvent;
    uint32_t time;
    unsigned state;
    unsigned keyval;
    int length;
    char *string;
    uint16_t hardwareKeycode;
    uint8_t group;
    unsigned isModifier : 1;
};
using GtkKeySnoopFunc = int (*)(GtkWidget *grab, GdkEventKey *event, gpointer data);

constexpr int kKeyPress = 8;         // GDK_KEY_PRESS
constexpr int kActionSave = 1;       // GTK_FILE_CHOOSER_ACTION_SAVE
constexpr int kResponseNone = -1;    // GTK_RESPONSE_NONE
constexpr int kResponseAccept = -3;  // GTK_RESPONSE_ACCEPT
constexpr int kResponseCancel = -6;  // GTK_RESPONSE_CANCEL
constexpr int kIoIn = 1;             // G_IO_IN
constexpr int kLogWriterHandled = 1; // G_LOG_WRITER_HANDLED

struct Gtk {
    void (*disable_setlocale)();
    void (*set_allowed_backends)(const char *);
    gboolean (*init_check)(int *, char ***);
    GLogFunc (*log_set_default_handler)(GLogFunc, gpointer);
    void (*log_set_writer_func)(GLogWriterFunc, gpointer, void (*)(gpointer));
    GPrintFunc (*set_printerr_handler)(GPrintFunc);
    GPrintFunc (*set_print_handler)(GPrintFunc);
    GtkWidget *(*file_chooser_dialog_new)(const char *, void *, int, const char *, ...);
    void (*set_do_overwrite_confirmation)(GtkWidget *, gboolean);
    gboolean (*set_current_folder)(GtkWidget *, const char *);
    void (*set_current_name)(GtkWidget *, const char *);
    GtkFileFilter *(*file_filter_new)();
    void (*file_filter_set_name)(GtkFileFilter *, const char *);
    void (*file_filter_add_pattern)(GtkFileFilter *, const char *);
    void (*add_filter)(GtkWidget *, GtkFileFilter *);
    void (*set_filter)(GtkWidget *, GtkFileFilter *);
    GtkFileFilter *(*get_filter)(GtkWidget *);
    char *(*get_filename)(GtkWidget *);
    void (*g_free)(gpointer);
    unsigned long (*signal_connect_data)(gpointer, const char *, GCallback, gpointer, void (*)(gpointer, void *), int);
    void (*window_present)(GtkWidget *);
    gboolean (*main_iteration_do)(gboolean);
    gboolean (*events_pending)();
    void (*widget_destroy)(GtkWidget *);
    void (*gdk_flush)();
    unsigned (*unix_fd_add)(int, int, GUnixFDSourceFunc, gpointer);
    gboolean (*source_remove)(unsigned);
    unsigned (*key_snooper_install)(GtkKeySnoopFunc, gpointer);
    void (*key_snooper_remove)(unsigned);
    void *(*widget_get_window)(GtkWidget *);
    unsigned long (*x11_window_get_xid)(void *);
    GType (*container_get_type)();
    void (*container_forall)(GtkWidget *, GtkCallback, gpointer);
    GType (*entry_get_type)();
    gboolean (*type_check_instance_is_a)(void *, GType);
    GtkEntryCompletion *(*entry_get_completion)(GtkWidget *);
    void (*completion_set_popup_completion)(GtkEntryCompletion *, gboolean);
    void (*entry_set_activates_default)(GtkWidget *, gboolean);
    void (*dialog_response)(GtkWidget *, int);
};

// GTK 3, loaded and started once per process; null where it cannot be. GLib's
// messages are dropped before GTK starts, so that neither a missing session
// bus nor anything else GTK has to say reaches standard error. GTK leaves
// the process's locale alone (the editor's texts are Windows-1252, not the
// locale's); the chooser takes its language from LC_MESSAGES while it is up.
const Gtk *LoadedGtk();

} // namespace fltkwin
