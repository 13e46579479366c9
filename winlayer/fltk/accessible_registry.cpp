// The registry of accessible objects: one per dialog and control, and one per
// list row asked for, each kept until its window (or the list's rows) goes,
// when a screen reader holding it learns that it is defunct.
#include <map>
#include <unordered_map>

#include "accessible_objects.h"
#include "classic_look.h"
#include "codepage.h"

namespace fltkwin {

namespace {

// The application object, made once by AccessibleRoot and never retired; WindowOf gives null for
// it.
AtkObject *gRoot = nullptr;
std::unordered_map<HWND, AtkObject *> gObjects;
// Keyed by list and row in an ordered map, so all rows of one list sit next to each other in row
// order; ForgetRows relies on this to walk them from row 0 onward.
std::map<std::pair<HWND, int>, AtkObject *> gRows;
std::vector<HWND> gShown;
bool gKeyboardElsewhere = false;

AtkObject *Make(GType type, HWND window, int row)
{
    // Dialogs, controls and the root get row -1; only a list's row object gets its index.
    auto *object = ATK_OBJECT(g_object_new(type, nullptr));
    LexAccessible *self = Lex(object);
    self->window = window;
    self->row = row;
    return object;
}

// The object is no more: a screen reader holding it learns so.
void Retire(AtkObject *object)
{
    // Marked gone before the notice goes out, so a handler that asks WindowOf during the notice
    // already gets null.
    Lex(object)->gone = TRUE;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    // Drops the registry's reference; a screen reader that still holds its own keeps a defunct
    // object.
    g_object_unref(object);
}

} // namespace

HWND WindowOf(AtkObject *object)
{
    if (!object || object == gRoot)
        return nullptr;
    LexAccessible *self = Lex(object);
    return self->gone ? nullptr : layer::LiveWindow(self->window);
}

AtkObject *AccessibleRoot()
{
    if (!gRoot) {
        // The root uses the plain row type with no window, so its role has to be set here.
        gRoot = Make(AccessibleRowType(), nullptr, -1);
        atk_object_set_role(gRoot, ATK_ROLE_APPLICATION);
    }
    return gRoot;
}

AtkObject *AccessibleFor(HWND window)
{
    if (!layer::LiveWindow(window))
        return nullptr;
    auto it = gObjects.find(window);
    if (it != gObjects.end())
        return it->second;
    AtkObject *object = Make(AccessibleTypeFor(window), window, -1);
    gObjects[window] = object;
    return object;
}

AtkObject *AccessibleRowFor(HWND list, int row)
{
    // Out-of-range rows give null; a list of 3 rows answers rows 0 to 2, and row 3 gives nothing.
    if (!layer::LiveWindow(list) || row < 0 || row >= static_cast<int>(list->rows.size()))
        return nullptr;
    auto it = gRows.find({list, row});
    if (it != gRows.end())
        return it->second;
    AtkObject *object = Make(AccessibleRowType(), list, row);
    gRows[{list, row}] = object;
    return object;
}

AtkObject *ExistingAccessible(HWND window)
{
    auto it = gObjects.find(window);
    return it == gObjects.end() ? nullptr : it->second;
}

AtkObject *ExistingRow(HWND list, int row)
{
    auto it = gRows.find({list, row});
    return it == gRows.end() ? nullptr : it->second;
}

std::vector<HWND> &ShownDialogs()
{
    return gShown;
}

bool KeyboardElsewhere()
{
    return gKeyboardElsewhere;
}

void SetKeyboardElsewhere(bool elsewhere)
{
    gKeyboardElsewhere = elsewhere;
}

void ForgetRows(HWND list)
{
    // Row indices are never negative, so the bound at row 0 is this list's first row; the walk
    // stops at the first key of another list, and erase hands back the next entry.
    for (auto it = gRows.lower_bound({list, 0}); it != gRows.end() && it->first.first == list;) {
        Retire(it->second);
        it = gRows.erase(it);
    }
}

void ForgetDialog(HWND dialog)
{
    auto forget = [](HWND window) {
        if (auto it = gObjects.find(window); it != gObjects.end()) {
            Retire(it->second);
            gObjects.erase(it);
        }
    };
    // A control's rows are retired before the control itself, and the dialog last; a control that
    // is not a list has no rows in the map and is skipped.
    for (HWND control : dialog->controls) {
        ForgetRows(control);
        forget(control);
    }
    forget(dialog);
}

std::string ShownText(HWND control)
{
    if (control->kind == ControlKind::Edit)
        return layer::AnsiToUtf8(control->text);
    // Anything but an edit box is treated as a label, shown as GetName shows a label's name.
    return ScreenText(control->text, true);
}

} // namespace fltkwin
