// ChooseFileWithGtk: GTK 3's chooser in its save form over our windows, with
// our filters, Return as Save and the keyboard taken where no manager gives it.
#include "gtk3_chooser.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cctype>
#include <clocale>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "accessibility_bus.h"
#include "codepage.h"
#include "glib_loop.h"
#include "gtk3_library.h"
#include "keyboard_owner.h"

namespace fltkwin {

namespace {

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

// GTK's keys go to our screen reader's listeners too: the bridge listens
// through the toolkit part we gave ATK before GTK came, not through GTK's.
int HearGtkKey(GtkWidget *, GdkEventKey *key, gpointer)
{
    return AccessibleKeyHeard(key->type == kKeyPress, key->state, key->keyval, key->string ? key->string : "",
                              key->hardwareKeycode, key->time)
               ? 1
               : 0;
}

void KeepResponse(GtkWidget *, int response, gpointer where)
{
    *static_cast<int *>(where) = response;
}

// The chooser takes the keyboard when it comes on the screen, where no window
// manager gives it.
gboolean TakeKeyboardOnMap(GtkWidget *dialog, void *, gpointer gtk)
{
    if (void *window = static_cast<const Gtk *>(gtk)->widget_get_window(dialog))
        TakeKeyboard(static_cast<const Gtk *>(gtk)->x11_window_get_xid(window));
    return 0;
}

// The chooser and GTK, for the walk over its fields.
struct ChooserFields {
    const Gtk *gtk;
    GtkWidget *dialog;
};

// Return in the name field is Save, as Enter in the Windows save form's name
// field is OK; the chooser then checks the name as for a click on Save.
void RespondSave(GtkWidget *, gpointer fields)
{
    const auto *chooser = static_cast<const ChooserFields *>(fields);
    chooser->gtk->dialog_response(chooser->dialog, kResponseAccept);
}

// The name field (the chooser's one field that completes names) takes a typed
// name at the first Return, as the Windows save form does. Left to itself it
// would not: it lists the name's completions under it, a list that takes the
// next Return (or Esc) for itself and picks the row under a resting pointer
// as it comes up; and its Return presses the default button, Save, which
// GTK enables only a moment after the typing, so a quick Return found it
// disabled and did nothing. So it completes on Tab alone, with no list, and
// its Return answers Save itself.
void SetUpNameField(GtkWidget *widget, gpointer fields)
{
    auto *chooser = static_cast<ChooserFields *>(fields);
    const Gtk *gtk = chooser->gtk;
    if (gtk->type_check_instance_is_a(widget, gtk->entry_get_type())) {
        if (GtkEntryCompletion *completion = gtk->entry_get_completion(widget)) {
            gtk->completion_set_popup_completion(completion, 0);
            gtk->entry_set_activates_default(widget, 0);
            gtk->signal_connect_data(widget, "activate", reinterpret_cast<GCallback>(RespondSave), chooser, nullptr, 0);
        }
    }
    if (gtk->type_check_instance_is_a(widget, gtk->container_get_type()))
        gtk->container_forall(widget, SetUpNameField, fields);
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

namespace {

// Opens where the initial name points, else in the current directory, as the
// Windows dialog does (GTK's would open on recent files).
void StartAtInitialName(const Gtk *gtk, GtkWidget *dialog, const char *initialName)
{
    std::filesystem::path initial(initialName);
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(initial.parent_path(), error);
    if (error || folder.empty())
        folder = std::filesystem::current_path(error);
    if (!folder.empty())
        gtk->set_current_folder(dialog, folder.c_str());
    if (initial.has_filename())
        gtk->set_current_name(dialog, initial.filename().c_str());
}

// The request's filters in its order, the requested one chosen.
std::vector<GtkFileFilter *> AddFilters(const Gtk *gtk, GtkWidget *dialog, const layer::FileRequest &request)
{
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
    return shown;
}

// While the chooser is up, GTK's loop runs with FLTK's display served but
// its events dropped.
struct GtkTurn {
    Fl_Event_Dispatch dispatch;
    unsigned wake;
    unsigned snooper;
};

int RunUntilAnswered(const Gtk *gtk, GtkWidget *dialog, GtkTurn *turn)
{
    int response = kResponseNone;
    gtk->signal_connect_data(dialog, "response", reinterpret_cast<GCallback>(KeepResponse), &response, nullptr, 0);
    turn->dispatch = Fl::event_dispatch();
    Fl::event_dispatch(DropEvent);
    LeaveGlibContext();
    turn->wake = gtk->unix_fd_add(ConnectionNumber(fl_display), kIoIn, WakeForFltk, nullptr);
    turn->snooper = gtk->key_snooper_install(HearGtkKey, nullptr);
    gtk->signal_connect_data(dialog, "map-event", reinterpret_cast<GCallback>(TakeKeyboardOnMap),
                             const_cast<Gtk *>(gtk), nullptr, 0);
    gtk->window_present(dialog);
    while (response == kResponseNone) {
        gtk->main_iteration_do(1);
        Fl::check();
    }
    return response;
}

// The chooser leaves the screen before anything else happens. (Our display's
// source goes first: FLTK reads that display, GTK does not.)
void CloseChooser(const Gtk *gtk, GtkWidget *dialog, const GtkTurn &turn)
{
    gtk->source_remove(turn.wake);
    gtk->key_snooper_remove(turn.snooper);
    gtk->widget_destroy(dialog);
    while (gtk->events_pending())
        gtk->main_iteration_do(0);
    gtk->gdk_flush();
    TakeBackGlibContext();
    Fl::event_dispatch(turn.dispatch);
    Fl::check();
}

// The chosen name and filter; a name that is no local file comes back empty,
// and the core refuses it.
void TakeAnswer(const Gtk *gtk, GtkWidget *dialog, const std::vector<GtkFileFilter *> &shown, layer::FileAnswer *answer)
{
    if (char *name = gtk->get_filename(dialog)) {
        answer->name = name;
        gtk->g_free(name);
    }
    GtkFileFilter *filter = gtk->get_filter(dialog);
    for (size_t k = 0; k < shown.size(); ++k)
        if (shown[k] == filter)
            answer->filterIndex = static_cast<int>(k);
}

} // namespace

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
    StartAtInitialName(gtk, dialog, request.initialName.c_str());
    std::vector<GtkFileFilter *> shown = AddFilters(gtk, dialog, request);
    ChooserFields fields{gtk, dialog};
    SetUpNameField(dialog, &fields);

    GtkTurn turn{};
    bool chosen = RunUntilAnswered(gtk, dialog, &turn) == kResponseAccept;
    if (chosen)
        TakeAnswer(gtk, dialog, shown, answer);
    CloseChooser(gtk, dialog, turn);
    return chosen ? GtkChoice::Chosen : GtkChoice::Cancelled;
}

} // namespace fltkwin
