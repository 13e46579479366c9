// The editor dialog's controls as its template gives them, so that tests
// follow editor.rc rather than a copy of it.
#pragma once

#include <string>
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

// The push buttons, in template order.
inline std::vector<int> PushButtons()
{
    std::vector<int> ids;
    for (const layer::ControlTemplate &c : EditorTemplate().controls) {
        const DWORD kind = c.style & 0xF;
        if ((c.className == "Button" || c.className == "BUTTON" || c.className == "button") &&
            (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON))
            ids.push_back(c.id);
    }
    return ids;
}

} // namespace testtemplate
