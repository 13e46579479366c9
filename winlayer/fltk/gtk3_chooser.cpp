#include "gtk3_chooser.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <dlfcn.h>

#include <cctype>
#include <clocale>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "codepage.h"

namespace fltkwin {

namespace {

// The few GTK 3 and GLib types and functions used here, as their C interface
// has them: objects are opaque pointers, gboolean and enums are ints.
using gboolean = int;
using gpointer = void *;
using GtkWidget = void;
using GtkFileFilter = void;
using GCallback = void (*)();
using GLogFunc = void (*)(const char *domain, int level, const char *message, gpointer data);
using GLogWriterFunc = int (*)(int level, const void *fields, size_t count, gpointer data);
using GPrintFunc = void (*)(const char *text);
using GUnixFDSourceFunc = gboolean (*)(int fd, int condition, gpointer data);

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
};

template <typename F> bool Resolve(void *library, const char *name, F *function)
{
    *function = reinterpret_cast<F>(dlsym(library, name));
    return *function != nullptr;
}

// Every function, or none: a library without one of them is not GTK 3.
bool ResolveAll(void *library, Gtk *gtk)
{
    return Resolve(library, "gtk_disable_setlocale", &gtk->disable_setlocale) &&
           Resolve(library, "gdk_set_allowed_backends", &gtk->set_allowed_backends) &&
           Resolve(library, "gtk_init_check", &gtk->init_check) &&
           Resolve(library, "g_log_set_default_handler", &gtk->log_set_default_handler) &&
           Resolve(library, "g_log_set_writer_func", &gtk->log_set_writer_func) &&
           Resolve(library, "g_set_printerr_handler", &gtk->set_printerr_handler) &&
           Resolve(library, "g_set_print_handler", &gtk->set_print_handler) &&
           Resolve(library, "gtk_file_chooser_dialog_new", &gtk->file_chooser_dialog_new) &&
           Resolve(library, "gtk_file_chooser_set_do_overwrite_confirmation", &gtk->set_do_overwrite_confirmation) &&
           Resolve(library, "gtk_file_chooser_set_current_folder", &gtk->set_current_folder) &&
           Resolve(library, "gtk_file_chooser_set_current_name", &gtk->set_current_name) &&
           Resolve(library, "gtk_file_filter_new", &gtk->file_filter_new) &&
           Resolve(library, "gtk_file_filter_set_name", &gtk->file_filter_set_name) &&
           Resolve(library, "gtk_file_filter_add_pattern", &gtk->file_filter_add_pattern) &&
           Resolve(library, "gtk_file_chooser_add_filter", &gtk->add_filter) &&
           Resolve(library, "gtk_file_chooser_set_filter", &gtk->set_filter) &&
           Resolve(library, "gtk_file_chooser_get_filter", &gtk->get_filter) &&
           Resolve(library, "gtk_file_chooser_get_filename", &gtk->get_filename) &&
           Resolve(library, "g_free", &gtk->g_free) &&
           Resolve(library, "g_signal_connect_data", &gtk->signal_connect_data) &&
           Resolve(library, "gtk_window_present", &gtk->window_present) &&
           Resolve(library, "gtk_main_iteration_do", &gtk->main_iteration_do) &&
           Resolve(library, "gtk_events_pending", &gtk->events_pending) &&
           Resolve(library, "gtk_widget_destroy", &gtk->widget_destroy) &&
           Resolve(library, "gdk_flush", &gtk->gdk_flush) && Resolve(library, "g_unix_fd_add", &gtk->unix_fd_add) &&
           Resolve(library, "g_source_remove", &gtk->source_remove);
}

void DropLog(const char *, int, const char *, gpointer) {}
int DropStructuredLog(int, const void *, size_t, gpointer)
{
    return kLogWriterHandled;
}
void DropText(const char *) {}

// GTK 3, loaded and started once per process; null where it cannot be. GLib's
// messages are dropped before GTK starts, so that neither a missing session
// bus nor anything else GTK has to say reaches standard error. GTK leaves
// the process's locale alone (the editor's texts are Windows-1252, not the
// locale's); the chooser takes its language from LC_MESSAGES while it is up.
const Gtk *LoadedGtk()
{
    static const Gtk *loaded = [] {
        static Gtk gtk;
        void *library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return static_cast<const Gtk *>(nullptr);
        if (!ResolveAll(library, &gtk))
            return static_cast<const Gtk *>(nullptr); // left loaded: unloading GLib is never safe
        gtk.log_set_default_handler(DropLog, nullptr);
        gtk.log_set_writer_func(DropStructuredLog, nullptr, nullptr);
        gtk.set_printerr_handler(DropText);
        gtk.set_print_handler(DropText);
        gtk.disable_setlocale();
        gtk.set_allowed_backends("x11"); // the display our own windows are on
        if (!gtk.init_check(nullptr, nullptr))
            return static_cast<const Gtk *>(nullptr);
        return static_cast<const Gtk *>(&gtk);
    }();
    return loaded;
}

// Our windows keep drawing while the chooser is up, and take no input, as an
// owner window does under a modal dialog.
int DropEvent(int, Fl_Window *)
{
    return 0;
}

// Wakes GTK's loop when our display has something for FLTK.
gboolean WakeForFltk(int, int, gpointer)
{
    return 1;
}

void KeepResponse(GtkWidget *, int response, gpointer where)
{
    *static_cast<int *>(where) = response;
}

// A shell pattern matching what `pattern` matches on Windows.
std::string GtkPattern(const std::string &pattern)
{
    if (pattern == "*.*")
        return "*";
    std::string out;
    for (char c : pattern) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u) && u < 0x80) {
            out += '[';
            out += static_cast<char>(std::toupper(u));
            out += static_cast<char>(std::tolower(u));
            out += ']';
        } else if (c == '[' || c == '\\') { // themselves on Windows
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// Restores LC_MESSAGES as it was on leaving.
class MessagesLocale {
public:
    MessagesLocale()
    {
        const char *now = std::setlocale(LC_MESSAGES, nullptr);
        before_ = now ? now : "C";
        std::setlocale(LC_MESSAGES, "");
    }
    ~MessagesLocale() { std::setlocale(LC_MESSAGES, before_.c_str()); }
    MessagesLocale(const MessagesLocale &) = delete;
    MessagesLocale &operator=(const MessagesLocale &) = delete;

private:
    std::string before_;
};

} // namespace

std::vector<GtkFilter> GtkFilters(const std::vector<std::pair<std::string, std::string>> &filters)
{
    std::vector<GtkFilter> out;
    for (const auto &[text, pattern] : filters) {
        GtkFilter filter{layer::AnsiToUtf8(text), {}};
        std::string utf8 = layer::AnsiToUtf8(pattern);
        for (size_t start = 0; start <= utf8.size();) {
            size_t end = std::min(utf8.find(';', start), utf8.size());
            std::string one = utf8.substr(start, end - start);
            if (!one.empty())
                filter.patterns.push_back(GtkPattern(one));
            start = end + 1;
        }
        out.push_back(std::move(filter));
    }
    return out;
}

GtkChoice ChooseFileWithGtk(const layer::FileRequest &request, layer::FileAnswer *answer)
{
    const Gtk *gtk = LoadedGtk();
    if (!gtk)
        return GtkChoice::Unavailable;
    MessagesLocale messages;
    // The save form with GTK's own buttons for it; the title is the one the
    // Windows dialog gives this form.
    GtkWidget *dialog = gtk->file_chooser_dialog_new("Save As", nullptr, kActionSave, "gtk-cancel", kResponseCancel,
                                                     "gtk-save", kResponseAccept, static_cast<const char *>(nullptr));
    if (!dialog)
        return GtkChoice::Unavailable;
    gtk->set_do_overwrite_confirmation(dialog, 0);

    // Opens where the initial name points, else in the current directory, as
    // the Windows dialog does (GTK's would open on recent files).
    std::filesystem::path initial(request.initialName);
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(initial.parent_path(), error);
    if (error || folder.empty())
        folder = std::filesystem::current_path(error);
    if (!folder.empty())
        gtk->set_current_folder(dialog, folder.c_str());
    if (initial.has_filename())
        gtk->set_current_name(dialog, initial.filename().c_str());

    std::vector<GtkFileFilter *> shown;
    for (const GtkFilter &filter : GtkFilters(request.filters)) {
        GtkFileFilter *one = gtk->file_filter_new();
        gtk->file_filter_set_name(one, filter.name.c_str());
        for (const std::string &pattern : filter.patterns)
            gtk->file_filter_add_pattern(one, pattern.c_str());
        gtk->add_filter(dialog, one);
        shown.push_back(one);
    }
    if (request.filterIndex >= 0 && request.filterIndex < static_cast<int>(shown.size()))
        gtk->set_filter(dialog, shown[request.filterIndex]);

    int response = kResponseNone;
    gtk->signal_connect_data(dialog, "response", reinterpret_cast<GCallback>(KeepResponse), &response, nullptr, 0);
    auto dispatch = Fl::event_dispatch();
    Fl::event_dispatch(DropEvent);
    unsigned wake = gtk->unix_fd_add(ConnectionNumber(fl_display), kIoIn, WakeForFltk, nullptr);
    gtk->window_present(dialog);
    while (response == kResponseNone) {
        gtk->main_iteration_do(1);
        Fl::check();
    }

    bool chosen = false;
    if (response == kResponseAccept) {
        chosen = true; // a name that is no local file comes back empty, and the core refuses it
        if (char *name = gtk->get_filename(dialog)) {
            answer->name = name;
            gtk->g_free(name);
        }
        GtkFileFilter *filter = gtk->get_filter(dialog);
        for (size_t k = 0; k < shown.size(); ++k)
            if (shown[k] == filter)
                answer->filterIndex = static_cast<int>(k);
    }
    // The chooser leaves the screen before anything else happens. (Our
    // display's source goes first: FLTK reads that display, GTK does not.)
    gtk->source_remove(wake);
    gtk->widget_destroy(dialog);
    while (gtk->events_pending())
        gtk->main_iteration_do(0);
    gtk->gdk_flush();
    Fl::event_dispatch(dispatch);
    Fl::check();
    return chosen ? GtkChoice::Chosen : GtkChoice::Cancelled;
}

} // namespace fltkwin
