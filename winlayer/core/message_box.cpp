// MessageBoxA: a dialog of the core, laid out from its text's measured size
// and run through the same modal loop and keys as any other dialog. The
// backend only draws it.
#include <algorithm>
#include <vector>

#include "dialog_parts.h"
#include "layer_assert.h"
#include "backend_api.h"
#include "win_functions.h"

namespace {

// Dialog units.
constexpr int kMargin = 8;
constexpr int kIconCx = 22, kIconCy = 20; // a 32-pixel icon in the usual font
constexpr int kIconGap = 8;
constexpr int kButtonCx = 50, kButtonCy = 14, kButtonGap = 4;
constexpr int kIconId = 20;

IconKind IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return IconKind::Error;
    case MB_ICONQUESTION:
        return IconKind::Question;
    case MB_ICONWARNING:
        return IconKind::Warning;
    case MB_ICONINFORMATION:
        return IconKind::Information;
    default:
        return IconKind::NoIcon;
    }
}

struct BoxButton {
    int id;
    const char *text;
};

std::vector<BoxButton> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}}; // Y and N answer, as on Windows
    default:
        return {{IDOK, "OK"}};
    }
}

// An icon and the text side by side, the buttons centred below them. The
// button that MB_DEFMASK names (the first where it names none of them) is
// the default one; the buttons form one group, so the arrows walk them.
layer::DialogTemplate BoxTemplate(const std::string &text, const std::string &caption, UINT type,
                                  layer::UnitSize textSize)
{
    layer::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.caption = caption;
    t.fontPoints = 8;
    t.fontName = "MS Sans Serif";

    bool icon = IconOf(type) != IconKind::NoIcon;
    int iconCx = icon ? kIconCx + kIconGap : 0;
    int contentCy = std::max(icon ? kIconCy : 0, textSize.cy);
    std::vector<BoxButton> buttons = ButtonsOf(type);
    int count = static_cast<int>(buttons.size());
    int buttonsCx = count * kButtonCx + (count - 1) * kButtonGap;
    t.cx = std::max(iconCx + textSize.cx, buttonsCx) + 2 * kMargin;
    t.cy = kMargin + contentCy + kMargin + kButtonCy + kMargin;

    if (icon)
        t.controls.push_back(layer::TemplateControl("Static", kIconId, "", WS_GROUP | SS_ICON, kMargin,
                                                    kMargin + (contentCy - kIconCy) / 2, kIconCx, kIconCy));
    t.controls.push_back(layer::TemplateControl("Static", layer::kMessageBoxTextId, text,
                                                WS_GROUP | SS_LEFT | SS_NOPREFIX, kMargin + iconCx,
                                                kMargin + (contentCy - textSize.cy) / 2, textSize.cx, textSize.cy));
    int defIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (defIndex >= count)
        defIndex = 0;
    int x = (t.cx - buttonsCx) / 2, y = kMargin + contentCy + kMargin;
    for (int k = 0; k < count; ++k) {
        DWORD style = WS_TABSTOP | (k == 0 ? WS_GROUP : 0) | (k == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        t.controls.push_back(
            layer::TemplateControl("Button", buttons[k].id, buttons[k].text, style, x, y, kButtonCx, kButtonCy));
        x += kButtonCx + kButtonGap;
    }
    return t;
}

// The box starts with the focus on its default button and ends with the
// button pressed. Esc and the close box send IDCANCEL: a box with a Cancel
// button answers it, an OK-only box answers IDOK, and a Yes/No box has no
// answer for them and stays up, as on Windows (there its close box is
// disabled).
INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        SendMessageA(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(box, box->defId)), TRUE);
        return FALSE;
    }
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    int id = LOWORD(wParam);
    HWND button = GetDlgItem(box, id);
    if (button && button->kind == ControlKind::Button)
        EndDialog(box, id);
    else if (id == IDCANCEL && (box->messageBoxType & MB_TYPEMASK) == MB_OK)
        EndDialog(box, IDOK);
    return TRUE;
}

} // namespace

// Answers the button pressed, or 0 when the box cannot be shown.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    layer::Backend *backend = layer::CurrentBackend();
    LAYER_ASSERT(backend, "no backend: call layer::SetBackend before MessageBoxA");
    if (!backend)
        return 0;
    std::string body = text ? text : "";
    layer::DialogTemplate t = BoxTemplate(body, caption ? caption : "Error", type, backend->TextSize(body));
    HWND box = layer::BuildDialog(t, BoxProc, owner);
    if (!box)
        return 0;
    box->messageBox = true;
    box->messageBoxType = type;
    for (HWND__ *c : box->controls)
        if (c->id == kIconId)
            c->icon = IconOf(type);
    if (!layer::StartDialog(box, 0))
        return 0;
    return static_cast<int>(layer::RunDialog(box));
}
