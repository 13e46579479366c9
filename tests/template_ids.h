// The editor dialog's controls as its template gives them, so that tests
// follow editor.rc rather than a copy of it.
#pragma once

#include <algorithm>
#include <string>
#include <strings.h>
#include <vector>

#include "dialog_template.h"
#include "resource.h"

namespace testtemplate {

inline layer::DialogTemplate EditorTemplate()
{
    layer::DialogTemplate dialog;
    std::string error;
    if (!layer::LoadEmbeddedDialogTemplate(IDD_EDITOR, &dialog, &error))
        dialog.controls.clear();
    return dialog;
}

// The controls that Tab stops at, in the order it walks them.
inline std::vector<int> TabStops()
{
    std::vector<int> ids;
    for (const layer::ControlTemplate &c : EditorTemplate().controls)
        if (c.style & WS_TABSTOP)
            ids.push_back(c.id);
    return ids;
}

// Whether a template control is of `className`, which scripts spell in any case.
inline bool IsOfClass(const layer::ControlTemplate &c, const char *className)
{
    return strcasecmp(c.className.c_str(), className) == 0;
}

inline bool IsPushButton(const layer::ControlTemplate &c)
{
    const DWORD kind = c.style & 0xF;
    return IsOfClass(c, "Button") && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

// The push buttons, in template order.
inline std::vector<int> PushButtons()
{
    std::vector<int> ids;
    for (const layer::ControlTemplate &c : EditorTemplate().controls)
        if (IsPushButton(c))
            ids.push_back(c.id);
    return ids;
}

// The ids of the controls in the same group as `id` (from a WS_GROUP control
// up to the next one), in template order; empty when the template has no `id`.
inline std::vector<int> GroupOf(int id)
{
    std::vector<int> group;
    bool found = false;
    for (const layer::ControlTemplate &c : EditorTemplate().controls) {
        if (c.style & WS_GROUP) {
            if (found)
                break;
            group.clear();
        }
        group.push_back(c.id);
        found = found || c.id == id;
    }
    return found ? group : std::vector<int>{};
}

// The id `steps` places after `id` in `ids` (before it for negative steps),
// wrapping round; 0 when `ids` does not hold `id`.
inline int Neighbour(const std::vector<int> &ids, int id, int steps)
{
    auto at = std::find(ids.begin(), ids.end(), id);
    if (at == ids.end())
        return 0;
    const int n = static_cast<int>(ids.size());
    return ids[static_cast<size_t>(((at - ids.begin() + steps) % n + n) % n)];
}

// The tab stop after `id` in template order (before it with `backwards`),
// wrapping round; `id` need not be a tab stop itself.
inline int StopAfter(int id, bool backwards = false)
{
    std::vector<int> stops;
    for (const layer::ControlTemplate &c : EditorTemplate().controls)
        if ((c.style & WS_TABSTOP) || c.id == id)
            stops.push_back(c.id);
    return Neighbour(stops, id, backwards ? -1 : 1);
}

// The control after `id` in its group (before it with `backwards`), wrapping
// round within the group.
inline int GroupAfter(int id, bool backwards = false)
{
    return Neighbour(GroupOf(id), id, backwards ? -1 : 1);
}

inline bool IsPushButton(int id)
{
    const std::vector<int> buttons = PushButtons();
    return std::find(buttons.begin(), buttons.end(), id) != buttons.end();
}

} // namespace testtemplate
