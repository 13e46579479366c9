// The list box: its rows, selection and view, its messages and the user's
// input on it.
#include "backend_api.h"
#include "codepage.h"
#include "dialog_parts.h"

#include <algorithm>
#include <cstring>

#include "win_functions.h"

namespace {

using namespace layer::core;

// List contents and selection are shown only while painting is on; what
// changes meanwhile is shown once when it is switched back on.
void ListChanged(HWND__ *list, layer::Change what)
{
    if (list->redraw)
        Notify(list, what);
    else
        list->rowsChanged = true;
}

void ScrollIntoView(HWND__ *list)
{
    if (list->curSel < 0)
        return;
    int page = std::max(1, list->pageRows);
    if (list->curSel < list->topIndex)
        list->topIndex = list->curSel;
    else if (list->curSel >= list->topIndex + page)
        list->topIndex = list->curSel - page + 1;
}

void SelectByUser(HWND__ *list, int row)
{
    list->curSel = row;
    ScrollIntoView(list);
    ListChanged(list, layer::Change::Selection);
    SendCommand(list->parent, list->id, LBN_SELCHANGE, list);
}

// The row a navigation key moves the selection to, or -1 for none.
int RowForKey(const HWND__ *list, layer::Key key)
{
    int last = static_cast<int>(list->rows.size()) - 1;
    if (last < 0)
        return -1;
    int cur = list->curSel;
    int step = std::max(1, list->pageRows - 1);
    int row = cur;
    switch (key) {
    case layer::Key::Up:
    case layer::Key::Left:
        row = cur < 0 ? 0 : cur - 1;
        break; // one column: Left and Right are Up and Down
    case layer::Key::Down:
    case layer::Key::Right:
        row = cur < 0 ? 0 : cur + 1;
        break;
    case layer::Key::PageUp:
        row = cur < 0 ? 0 : cur - step;
        break;
    case layer::Key::PageDown:
        row = cur < 0 ? std::min(step, last) : cur + step;
        break;
    case layer::Key::Home:
        row = 0;
        break;
    case layer::Key::End:
        row = last;
        break;
    default:
        return -1;
    }
    return std::clamp(row, 0, last);
}

} // namespace

namespace layer::core {

LRESULT ListMessage(HWND__ *list, UINT message, WPARAM wParam, LPARAM lParam)
{
    int count = static_cast<int>(list->rows.size());
    int index = static_cast<int>(wParam);
    switch (message) {
    case LB_ADDSTRING:
        list->rows.emplace_back(lParam ? reinterpret_cast<const char *>(lParam) : "");
        ListChanged(list, layer::Change::Rows);
        return count;
    case LB_RESETCONTENT:
        list->rows.clear();
        list->curSel = -1;
        list->topIndex = 0;
        ListChanged(list, layer::Change::Rows);
        return TRUE;
    case LB_SETCURSEL:
        if (index < -1 || index >= count)
            return LB_ERR;
        list->curSel = index;
        ScrollIntoView(list);
        ListChanged(list, layer::Change::Selection);
        return index < 0 ? LB_ERR : index;
    case LB_GETCURSEL:
        return list->curSel < 0 ? LB_ERR : list->curSel;
    case LB_GETCOUNT:
        return count;
    case LB_GETTOPINDEX:
        return list->topIndex;
    case LB_GETTEXTLEN:
        return index >= 0 && index < count ? static_cast<LRESULT>(list->rows[index].size()) : LB_ERR;
    case LB_GETTEXT:
        if (index < 0 || index >= count || !lParam)
            return LB_ERR;
        memcpy(reinterpret_cast<char *>(lParam), list->rows[index].c_str(), list->rows[index].size() + 1);
        return static_cast<LRESULT>(list->rows[index].size());
    default:
        return 0;
    }
}

void ListKey(HWND__ *list, Key key)
{
    int row = RowForKey(list, key);
    if (row >= 0 && row != list->curSel)
        SelectByUser(list, row);
}

// As a Windows list box: the next row after the selected one (wrapping, the
// selected one last) whose text starts with the character, ignoring case; a
// row found is selected as by the user, even when it is the selected one.
void ListChar(HWND__ *list, char ansi)
{
    int n = static_cast<int>(list->rows.size());
    unsigned char wanted = LowerAnsi(static_cast<unsigned char>(ansi));
    for (int step = 1; step <= n; ++step) {
        int row = ((list->curSel < 0 ? -1 : list->curSel) + step) % n;
        const std::string &text = list->rows[row];
        if (!text.empty() && LowerAnsi(static_cast<unsigned char>(text[0])) == wanted) {
            SelectByUser(list, row);
            return;
        }
    }
}

void ListRedrawOn(HWND__ *list)
{
    if (!list->redraw && list->rowsChanged) {
        list->redraw = true;
        list->rowsChanged = false;
        Notify(list, Change::Rows);
    }
}

} // namespace layer::core

namespace layer {

void UserSelectRow(HWND list, int row)
{
    HWND__ *l = InputControl(list);
    if (!l || l->kind != ControlKind::ListBox || row < 0 || row >= static_cast<int>(l->rows.size()))
        return;
    MoveFocus(l->parent, l);
    SelectByUser(l, row);
}

// Scrolling moves only the view: the first row shown, kept within the rows.
void UserScroll(HWND list, int topIndex)
{
    HWND__ *l = InputControl(list);
    if (!l || l->kind != ControlKind::ListBox)
        return;
    int lastTop = std::max(0, static_cast<int>(l->rows.size()) - std::max(1, l->pageRows));
    l->topIndex = std::clamp(topIndex, 0, lastTop);
}

} // namespace layer
