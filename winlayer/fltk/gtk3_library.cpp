// LoadedGtk: libgtk-3.so.0 opened at run time, once, every function it needs
// resolved and its logging silenced; null where GTK 3 is not to be had.
#include "gtk3_library.h"

#include <dlfcn.h>

namespace fltkwin {

namespace {

// Looks `name` up with dlsym and stores it cast to the field's own pointer type. On a miss the
// field is set to null and the result is false.
template <typename F> bool Resolve(void *library, const char *name, F *function)
{
    *function = reinterpret_cast<F>(dlsym(library, name));
    return *function != nullptr;
}

// Every function, or none: a library without one of them is not GTK 3.
bool ResolveAll(void *library, Gtk *gtk)
{
    // The && chain stops at the first name not found, leaving the later fields unset. That is
    // harmless, because LoadedGtk then returns null and the Gtk is never used.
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
           Resolve(library, "g_source_remove", &gtk->source_remove) &&
           Resolve(library, "gtk_key_snooper_install", &gtk->key_snooper_install) &&
           Resolve(library, "gtk_key_snooper_remove", &gtk->key_snooper_remove) &&
           Resolve(library, "gtk_widget_get_window", &gtk->widget_get_window) &&
           Resolve(library, "gdk_x11_window_get_xid", &gtk->x11_window_get_xid) &&
           Resolve(library, "gtk_container_get_type", &gtk->container_get_type) &&
           Resolve(library, "gtk_container_forall", &gtk->container_forall) &&
           Resolve(library, "gtk_entry_get_type", &gtk->entry_get_type) &&
           Resolve(library, "g_type_check_instance_is_a", &gtk->type_check_instance_is_a) &&
           Resolve(library, "gtk_entry_get_completion", &gtk->entry_get_completion) &&
           Resolve(library, "gtk_entry_completion_set_popup_completion", &gtk->completion_set_popup_completion) &&
           Resolve(library, "gtk_entry_set_activates_default", &gtk->entry_set_activates_default) &&
           Resolve(library, "gtk_dialog_response", &gtk->dialog_response);
}

// Each of these handlers discards what it is given. DropStructuredLog reports the message as
// handled, so GLib's structured logging does not go on to write it anywhere itself.
void DropLog(const char *, int, const char *, gpointer) {}
int DropStructuredLog(int, const void *, size_t, gpointer)
{
    return kLogWriterHandled;
}
void DropText(const char *) {}

} // namespace

// The function-local static is initialised only once, even with several threads calling. Loading,
// resolving and starting GTK therefore happen at most once per process, and a failure is
// remembered as null and never retried.
const Gtk *LoadedGtk()
{
    static const Gtk *loaded = [] {
        // The Gtk is a static so the pointer handed out stays valid after the lambda returns. It
        // is filled in place by ResolveAll.
        static Gtk gtk;
        // RTLD_NOW binds every symbol at load time. RTLD_LOCAL keeps GTK's symbols out of the
        // global namespace that later loaded libraries search.
        void *library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return static_cast<const Gtk *>(nullptr);
        if (!ResolveAll(library, &gtk))
            return static_cast<const Gtk *>(nullptr); // left loaded: unloading GLib is never safe
        // The four silencing handlers go in before init_check, so anything GLib or GTK prints
        // while starting up is already dropped.
        gtk.log_set_default_handler(DropLog, nullptr);
        gtk.log_set_writer_func(DropStructuredLog, nullptr, nullptr);
        gtk.set_printerr_handler(DropText);
        gtk.set_print_handler(DropText);
        // GTK requires both of these calls before it is initialised. Moving them after init_check
        // would let GTK set the process locale and choose its own backend.
        gtk.disable_setlocale();
        gtk.set_allowed_backends("x11"); // the display our own windows are on
        // Passing null for argc and argv gives GTK no command-line options to parse. init_check
        // returns false rather than exiting when GTK cannot start, for example with no display,
        // and the whole load then counts as unavailable.
        if (!gtk.init_check(nullptr, nullptr))
            return static_cast<const Gtk *>(nullptr);
        // Every return is cast to const Gtk * so that all four agree on the lambda's deduced
        // return type; a bare nullptr would not.
        return static_cast<const Gtk *>(&gtk);
    }();
    return loaded;
}

} // namespace fltkwin
