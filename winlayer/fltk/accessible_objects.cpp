// What each ATK object over the core's windows tells of itself (role, name,
// states) and of its place in the tree. All of it comes from the core when
// asked.
#include "accessible_objects.h"

#include <algorithm>

#include "accessible.h"
#include "classic_look.h"
#include "codepage.h"

namespace fltkwin {

namespace {

bool IsRoot(AtkObject *object)
{
    return object == AccessibleRoot();
}

bool IsRow(AtkObject *object)
{
    return Lex(object)->row >= 0;
}

layer::Accessible CoreView(AtkObject *object)
{
    HWND window = WindowOf(object);
    if (!window)
        return {};
    return IsRow(object) ? layer::AccessibleOfRow(window, Lex(object)->row) : layer::AccessibleOf(window);
}

const gchar *GetName(AtkObject *object)
{
    LexAccessible *self = Lex(object);
    std::string name;
    if (IsRoot(object)) {
        name = "lexivane";
    } else if (WindowOf(object)) {
        layer::Accessible view = CoreView(object);
        // Rows and statics are named by the text they show; the rest as the
        // core names them.
        if (IsRow(object))
            name = ScreenText(view.name, false);
        else if (view.role == layer::AccessibleRole::Label)
            name = ScreenText(view.name, true);
        else
            name = layer::AnsiToUtf8(view.name);
    }
    g_free(self->name);
    self->name = g_strdup(name.c_str());
    return self->name;
}

AtkRole GetRole(AtkObject *object)
{
    if (IsRoot(object))
        return ATK_ROLE_APPLICATION;
    if (!WindowOf(object))
        return ATK_ROLE_UNKNOWN;
    switch (CoreView(object).role) {
    case layer::AccessibleRole::Dialog:
        return ATK_ROLE_DIALOG;
    case layer::AccessibleRole::Alert:
        return ATK_ROLE_ALERT;
    case layer::AccessibleRole::PushButton:
        return ATK_ROLE_PUSH_BUTTON;
    case layer::AccessibleRole::Label:
        return ATK_ROLE_LABEL;
    case layer::AccessibleRole::Icon:
        return ATK_ROLE_ICON;
    case layer::AccessibleRole::Text:
        return ATK_ROLE_ENTRY;
    // A list is a table of one column, as the desktop's own lists are: a
    // screen reader then asks for its row count and a row's place in one
    // call each, however many rows there are.
    case layer::AccessibleRole::List:
        return ATK_ROLE_TABLE;
    case layer::AccessibleRole::ListItem:
        return ATK_ROLE_TABLE_CELL;
    }
    return ATK_ROLE_UNKNOWN;
}

// Whether the window's dialog is on the screen.
bool OnScreen(HWND window)
{
    HWND dialog = window->kind == ControlKind::Dialog ? window : window->parent;
    return dialog && std::find(ShownDialogs().begin(), ShownDialogs().end(), dialog) != ShownDialogs().end();
}

AtkStateSet *RefStateSet(AtkObject *object)
{
    AtkStateSet *set = atk_state_set_new();
    HWND window = WindowOf(object);
    if (IsRoot(object))
        return set;
    if (!window) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    const layer::AccessibleStates s = CoreView(object).states;
    const struct {
        bool on;
        AtkStateType state;
    } states[] = {
        {s.enabled, ATK_STATE_ENABLED},
        {s.enabled, ATK_STATE_SENSITIVE},
        {s.visible, ATK_STATE_VISIBLE},
        {s.visible && OnScreen(window), ATK_STATE_SHOWING},
        {s.focusable, ATK_STATE_FOCUSABLE},
        {s.focused, ATK_STATE_FOCUSED},
        {s.selectable, ATK_STATE_SELECTABLE},
        {s.selected, ATK_STATE_SELECTED},
        {s.isDefault, ATK_STATE_DEFAULT},
        {s.editable, ATK_STATE_EDITABLE},
        {s.editable, ATK_STATE_SINGLE_LINE},
        {s.active && !KeyboardElsewhere(), ATK_STATE_ACTIVE},
        {s.modal, ATK_STATE_MODAL},
        // A list's rows come and go by the thousand: a screen reader asks
        // for them rather than keeping a copy told row by row.
        {window->kind == ControlKind::ListBox && !IsRow(object), ATK_STATE_MANAGES_DESCENDANTS},
    };
    for (const auto &st : states)
        if (st.on)
            atk_state_set_add_state(set, st.state);
    return set;
}

AtkObject *GetParent(AtkObject *object)
{
    if (IsRoot(object))
        return nullptr;
    HWND window = WindowOf(object);
    if (!window)
        return nullptr;
    if (IsRow(object))
        return AccessibleFor(window);
    if (window->kind == ControlKind::Dialog)
        return AccessibleRoot();
    return AccessibleFor(window->parent);
}

gint GetNChildren(AtkObject *object)
{
    if (IsRoot(object))
        return static_cast<gint>(ShownDialogs().size());
    HWND window = WindowOf(object);
    if (!window || IsRow(object))
        return 0;
    if (window->kind == ControlKind::Dialog)
        return static_cast<gint>(layer::AccessibleChildren(window).size());
    if (window->kind == ControlKind::ListBox)
        return static_cast<gint>(window->rows.size());
    return 0;
}

AtkObject *RefChild(AtkObject *object, gint i)
{
    AtkObject *child = nullptr;
    if (i < 0)
        return nullptr;
    if (IsRoot(object)) {
        if (i < static_cast<gint>(ShownDialogs().size()))
            child = AccessibleFor(ShownDialogs()[i]);
    } else if (HWND window = WindowOf(object); window && !IsRow(object)) {
        if (window->kind == ControlKind::Dialog) {
            std::vector<HWND> children = layer::AccessibleChildren(window);
            if (i < static_cast<gint>(children.size()))
                child = AccessibleFor(children[i]);
        } else if (window->kind == ControlKind::ListBox && i < static_cast<gint>(window->rows.size())) {
            child = AccessibleRowFor(window, i);
        }
    }
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint GetIndexInParent(AtkObject *object)
{
    HWND window = WindowOf(object);
    if (!window)
        return -1;
    if (IsRow(object))
        return Lex(object)->row;
    if (window->kind == ControlKind::Dialog) {
        auto it = std::find(ShownDialogs().begin(), ShownDialogs().end(), window);
        return it == ShownDialogs().end() ? -1 : static_cast<gint>(it - ShownDialogs().begin());
    }
    std::vector<HWND> siblings = layer::AccessibleChildren(window->parent);
    auto it = std::find(siblings.begin(), siblings.end(), window);
    return it == siblings.end() ? -1 : static_cast<gint>(it - siblings.begin());
}

} // namespace

void InitObject(gpointer klass)
{
    AtkObjectClass *atk = ATK_OBJECT_CLASS(klass);
    atk->get_name = GetName;
    atk->get_role = GetRole;
    atk->ref_state_set = RefStateSet;
    atk->get_parent = GetParent;
    atk->get_n_children = GetNChildren;
    atk->ref_child = RefChild;
    atk->get_index_in_parent = GetIndexInParent;
}

} // namespace fltkwin
