// What a screen reader can ask of an object beyond its name and states:
// where it is on the screen (AtkComponent), a push button's press
// (AtkAction), a list's selection (AtkSelection) and its rows as a table of
// one column (AtkTable). Each press or pick goes
// through the core, as the user's would.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "accessible.h"
#include "accessible_objects.h"
#include "codepage.h"
#include "dialog_window.h"
#include "layer_input.h"

namespace fltkwin {

namespace {

void GetExtents(AtkComponent *component, gint *x, gint *y, gint *width, gint *height, AtkCoordType coords)
{
    *x = *y = *width = *height = -1;
    Fl_Widget *widget = WidgetOf(WindowOf(ATK_OBJECT(component)));
    if (!widget)
        return;
    Fl_Window *top = widget->as_window() ? widget->as_window() : widget->window();
    int left = widget->as_window() ? 0 : widget->x(), up = widget->as_window() ? 0 : widget->y();
    if (coords == ATK_XY_SCREEN && top) {
        left += top->x_root();
        up += top->y_root();
    }
    *x = left;
    *y = up;
    *width = widget->w();
    *height = widget->h();
}

gboolean GrabFocus(AtkComponent *component)
{
    HWND window = WindowOf(ATK_OBJECT(component));
    if (!window || window->kind == ControlKind::Dialog || window->kind == ControlKind::Static)
        return FALSE;
    layer::UserFocus(window);
    return layer::HasFocus(window);
}

// A press runs once the bridge has answered: the button's command may open a
// message box, whose loop must not hold the screen reader's call.
void PressLater(void *data)
{
    auto window = static_cast<HWND>(data);
    if (layer::LiveWindow(window))
        layer::UserClick(window);
}

gboolean DoAction(AtkAction *action, gint i)
{
    HWND window = WindowOf(ATK_OBJECT(action));
    if (i != 0 || !layer::AccessibleOf(window).states.enabled)
        return FALSE;
    Fl::add_timeout(0.0, PressLater, window);
    return TRUE;
}

gint GetNActions(AtkAction *)
{
    return 1;
}

const gchar *ActionName(AtkAction *, gint i)
{
    return i == 0 ? "click" : nullptr;
}

// The mnemonic, as the bridge expects it ("<Alt>y"); none without one.
const gchar *ActionKeybinding(AtkAction *action, gint i)
{
    static std::string binding;
    HWND window = WindowOf(ATK_OBJECT(action));
    if (i != 0 || !window)
        return nullptr;
    layer::Caption caption = layer::CaptionOf(window->text);
    if (caption.underline < 0)
        return nullptr;
    binding = "<Alt>" + layer::AnsiToUtf8(caption.text.substr(caption.underline, 1));
    for (char &c : binding)
        c = static_cast<char>(g_ascii_tolower(c));
    return binding.c_str();
}

// The list behind a list's object, for its selection and table interfaces.
template <typename Interface> HWND ListOf(Interface *object)
{
    HWND list = WindowOf(ATK_OBJECT(object));
    return list && list->kind == ControlKind::ListBox ? list : nullptr;
}

// Picking a row is the user's click on it.
gboolean AddSelection(AtkSelection *selection, gint i)
{
    HWND list = ListOf(selection);
    if (!list || i < 0 || i >= static_cast<gint>(list->rows.size()))
        return FALSE;
    layer::UserSelectRow(list, i);
    return list->curSel == i;
}

// A single-selection list cannot be left without its row, nor take them all.
gboolean NoChange(AtkSelection *)
{
    return FALSE;
}

gboolean RemoveSelection(AtkSelection *, gint)
{
    return FALSE;
}

AtkObject *RefSelection(AtkSelection *selection, gint i)
{
    HWND list = ListOf(selection);
    if (!list || i != 0 || list->curSel < 0)
        return nullptr;
    AtkObject *row = AccessibleRowFor(list, list->curSel);
    return row ? ATK_OBJECT(g_object_ref(row)) : nullptr;
}

gint SelectionCount(AtkSelection *selection)
{
    HWND list = ListOf(selection);
    return list && list->curSel >= 0 ? 1 : 0;
}

gboolean IsChildSelected(AtkSelection *selection, gint i)
{
    HWND list = ListOf(selection);
    return list && i >= 0 && list->curSel == i;
}

// The list as a table of one column: a row's index is its row.
gint RowCount(AtkTable *table)
{
    HWND list = ListOf(table);
    return list ? static_cast<gint>(list->rows.size()) : 0;
}

bool IsCell(AtkTable *table, gint row, gint column)
{
    return column == 0 && row >= 0 && row < RowCount(table);
}

AtkObject *RefAt(AtkTable *table, gint row, gint column)
{
    if (!IsCell(table, row, column))
        return nullptr;
    AtkObject *cell = AccessibleRowFor(ListOf(table), row);
    return cell ? ATK_OBJECT(g_object_ref(cell)) : nullptr;
}

gint IndexAt(AtkTable *table, gint row, gint column)
{
    return IsCell(table, row, column) ? row : -1;
}

gint ColumnAtIndex(AtkTable *table, gint index)
{
    return IsCell(table, index, 0) ? 0 : -1;
}

gint RowAtIndex(AtkTable *table, gint index)
{
    return IsCell(table, index, 0) ? index : -1;
}

gint OneColumn(AtkTable *)
{
    return 1;
}

gint OneCell(AtkTable *, gint, gint)
{
    return 1;
}

gint SelectedRows(AtkTable *table, gint **selected)
{
    HWND list = ListOf(table);
    if (!list || list->curSel < 0) {
        *selected = nullptr;
        return 0;
    }
    *selected = g_new(gint, 1);
    **selected = list->curSel;
    return 1;
}

gboolean IsRowSelected(AtkTable *table, gint row)
{
    HWND list = ListOf(table);
    return list && row >= 0 && list->curSel == row;
}

gboolean IsSelected(AtkTable *table, gint row, gint column)
{
    return column == 0 && IsRowSelected(table, row);
}

gboolean NoColumnSelected(AtkTable *, gint)
{
    return FALSE;
}

gboolean AddRowSelection(AtkTable *table, gint row)
{
    return AddSelection(ATK_SELECTION(table), row);
}

gboolean NoRowChange(AtkTable *, gint)
{
    return FALSE;
}

} // namespace

void InitComponent(gpointer iface, gpointer)
{
    auto *component = static_cast<AtkComponentIface *>(iface);
    component->get_extents = GetExtents;
    component->grab_focus = GrabFocus;
}

void InitAction(gpointer iface, gpointer)
{
    auto *action = static_cast<AtkActionIface *>(iface);
    action->do_action = DoAction;
    action->get_n_actions = GetNActions;
    action->get_name = ActionName;
    action->get_keybinding = ActionKeybinding;
}

void InitSelection(gpointer iface, gpointer)
{
    auto *selection = static_cast<AtkSelectionIface *>(iface);
    selection->add_selection = AddSelection;
    selection->clear_selection = NoChange;
    selection->ref_selection = RefSelection;
    selection->get_selection_count = SelectionCount;
    selection->is_child_selected = IsChildSelected;
    selection->remove_selection = RemoveSelection;
    selection->select_all_selection = NoChange;
}

void InitTable(gpointer iface, gpointer)
{
    auto *table = static_cast<AtkTableIface *>(iface);
    table->ref_at = RefAt;
    table->get_index_at = IndexAt;
    table->get_column_at_index = ColumnAtIndex;
    table->get_row_at_index = RowAtIndex;
    table->get_n_columns = OneColumn;
    table->get_n_rows = RowCount;
    table->get_column_extent_at = OneCell;
    table->get_row_extent_at = OneCell;
    table->get_selected_rows = SelectedRows;
    table->is_row_selected = IsRowSelected;
    table->is_selected = IsSelected;
    table->is_column_selected = NoColumnSelected;
    table->add_row_selection = AddRowSelection;
    table->remove_row_selection = NoRowChange;
}

} // namespace fltkwin
