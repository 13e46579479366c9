// What a screen reader must hear of the controls: their text, caret,
// selection, rows, names and whether they take input, told through ATK's
// signals as they change.
#include "accessible_changes.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "accessible.h"
#include "accessible_objects.h"
#include "dialog_window.h"
#include "glib_loop.h"

namespace fltkwin {

namespace {

// What the screen reader was last told of each window.
struct Told {
    int selected = -1;
    int enabled = -1; // -1: not told yet
    std::string text;
    glong caret = -1, selStart = 0, selEnd = 0;
};
std::unordered_map<HWND, Told> gTold;

// Selections and names that changed, told once the window has handled the
// input at hand: keys that came in a burst (a held Down on a busy machine)
// cost a screen reader the last row's events, not one set a key.
std::vector<HWND> gPendingSelections, gPendingNames;

void TellLater(std::vector<HWND> &pending, HWND window)
{
    if (std::find(pending.begin(), pending.end(), window) == pending.end())
        pending.push_back(window);
    if (!Fl::has_timeout(TellPending))
        Fl::add_timeout(0.0, TellPending);
}

// The new row first, then the old one's loss: by the time a screen reader
// hears that the old row is no longer selected, the focus has left it, and
// the loss is not read out as news.
void TellSelection(HWND list)
{
    Told &told = gTold[list];
    if (told.selected == list->curSel)
        return;
    AtkObject *old = told.selected >= 0 ? ExistingRow(list, told.selected) : nullptr;
    told.selected = list->curSel;
    AtkObject *object = AccessibleFor(list);
    g_signal_emit_by_name(object, "selection-changed");
    Emitted();
    if (AtkObject *row = AccessibleRowFor(list, list->curSel)) {
        TellState(row, ATK_STATE_SELECTED, true);
        if (layer::HasFocus(list)) {
            g_signal_emit_by_name(object, "active-descendant-changed", row);
            TellState(row, ATK_STATE_FOCUSED, true);
        }
    }
    if (old) {
        TellState(old, ATK_STATE_SELECTED, false);
        TellState(old, ATK_STATE_FOCUSED, false);
    }
}

} // namespace

void Emitted()
{
    WakeGlibContext();
}

void TellState(AtkObject *object, AtkStateType state, bool on)
{
    if (object) {
        atk_object_notify_state_change(object, state, on);
        Emitted();
    }
}

// The text a control showed when last told, against what it shows now: the
// characters that went and came, as one removal and one insertion. Only the
// control with the keyboard tells it, as GTK's do: a screen reader reads the
// others' text when it wants it, and a list move that refills the edit box
// and the status line costs it no events of theirs.
void TellText(HWND control)
{
    AtkObject *object = ExistingAccessible(control);
    Told &told = gTold[control];
    std::string now = ShownText(control);
    if (!object || now == told.text || !layer::AccessibleOf(control).states.focused) {
        told.text = now;
        return;
    }
    const std::string &was = told.text;
    size_t head = 0;
    while (head < was.size() && head < now.size() && was[head] == now[head])
        ++head;
    while (head > 0 && (static_cast<unsigned char>(now[head]) & 0xC0) == 0x80)
        --head; // a character begins here
    size_t tail = 0;
    while (tail < was.size() - head && tail < now.size() - head &&
           was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    while (tail > 0 && (static_cast<unsigned char>(now[now.size() - tail]) & 0xC0) == 0x80)
        --tail;
    gint at = static_cast<gint>(g_utf8_strlen(now.c_str(), static_cast<gssize>(head)));
    std::string gone = was.substr(head, was.size() - head - tail);
    std::string came = now.substr(head, now.size() - head - tail);
    if (!gone.empty())
        g_signal_emit_by_name(object, "text-remove", at, static_cast<gint>(g_utf8_strlen(gone.c_str(), -1)),
                              gone.c_str());
    if (!came.empty())
        g_signal_emit_by_name(object, "text-insert", at, static_cast<gint>(g_utf8_strlen(came.c_str(), -1)),
                              came.c_str());
    told.text = now;
    Emitted();
}

// Whether the window takes input, when that changed since last told: its
// own flag, and whether its dialog is the one taking input (not one under a
// box or a file dialog).
void TellEnabled(HWND window)
{
    Told &told = gTold[window];
    int now = layer::AccessibleOf(window).states.enabled ? 1 : 0;
    if (told.enabled == now)
        return;
    bool first = told.enabled < 0;
    told.enabled = now;
    if (first)
        return; // read with the object, when it is made
    TellState(ExistingAccessible(window), ATK_STATE_ENABLED, now != 0);
    TellState(ExistingAccessible(window), ATK_STATE_SENSITIVE, now != 0);
}

// Every shown dialog and its controls, after a box came or went over one of
// them. A file dialog's coming and going the core tells control by control.
void TellWhoTakesInput()
{
    for (HWND dialog : ShownDialogs()) {
        if (!layer::LiveWindow(dialog))
            continue;
        TellEnabled(dialog);
        for (HWND control : dialog->controls)
            TellEnabled(control);
    }
}

void TellName(HWND window)
{
    if (AtkObject *object = ExistingAccessible(window)) {
        g_object_notify(G_OBJECT(object), "accessible-name");
        Emitted();
    }
}

void TellPending(void *)
{
    Fl::remove_timeout(TellPending);
    std::vector<HWND> lists, names;
    lists.swap(gPendingSelections);
    names.swap(gPendingNames);
    for (HWND list : lists)
        if (layer::LiveWindow(list))
            TellSelection(list);
    for (HWND window : names)
        if (layer::LiveWindow(window))
            TellName(window);
}

void TellSelectionLater(HWND list)
{
    TellLater(gPendingSelections, list);
}

void TellNameLater(HWND window)
{
    TellLater(gPendingNames, window);
}

void TellRowsChanged(HWND list)
{
    ForgetRows(list);
    gTold[list].selected = -1;
    if (AtkObject *object = ExistingAccessible(list)) {
        g_signal_emit_by_name(object, "visible-data-changed");
        Emitted();
    }
    TellSelectionLater(list);
}

void ControlsShown(HWND dialog)
{
    for (HWND control : dialog->controls)
        gTold[control].text = ShownText(control);
}

void ControlsGone(HWND dialog)
{
    for (std::vector<HWND> *pending : {&gPendingSelections, &gPendingNames})
        pending->erase(std::remove_if(pending->begin(), pending->end(),
                                      [dialog](HWND w) { return w == dialog || w->parent == dialog; }),
                       pending->end());
    for (HWND control : dialog->controls)
        gTold.erase(control);
    gTold.erase(dialog);
}

void TellEditWorked(HWND edit)
{
    Fl_Input *input = InputOf(layer::LiveWindow(edit));
    if (!input)
        return;
    TellText(edit);
    AtkObject *object = ExistingAccessible(edit);
    if (!object)
        return;
    auto chars = [input](int byte) { return g_utf8_pointer_to_offset(input->value(), input->value() + byte); };
    Told &told = gTold[edit];
    glong caret = chars(input->position());
    glong a = chars(std::min(input->position(), input->mark())), b = chars(std::max(input->position(), input->mark()));
    if (caret != told.caret) {
        told.caret = caret;
        g_signal_emit_by_name(object, "text-caret-moved", static_cast<gint>(caret));
        Emitted();
    }
    if (a != told.selStart || b != told.selEnd) {
        told.selStart = a;
        told.selEnd = b;
        g_signal_emit_by_name(object, "text-selection-changed");
        Emitted();
    }
}

} // namespace fltkwin
