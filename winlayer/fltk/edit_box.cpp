#include <FL/fl_utf8.h>

#include <algorithm>
#include <climits>

#include "classic_look.h"
#include "codepage.h"
#include "widgets.h"

namespace fltkwin {

EditBox::EditBox(int x, int y, int w, int h, HWND control) : Fl_Input(x, y, w, h), control_(control)
{
    box(SunkenFieldBox);
    color(colour::kField);
    selection_color(colour::kSelection);
    textfont(kDialogFont);
    textsize(DialogFontSize());
    textcolor(colour::kText);
    cursor_color(colour::kText);
    when(FL_WHEN_CHANGED);
    callback(UserChanged);
    ShowCoreText();
}

// Runs when the program set a new text, and once when the box is made.
void EditBox::ShowCoreText()
{
    std::string shown = layer::AnsiToUtf8(control_->text);
    value(shown.c_str(), static_cast<int>(shown.size()));
    position(0);
}

// Runs for each event FLTK sends the box, before Fl_Input sees it: the box
// takes FLTK's focus only when the core gave it the focus, and a click first
// asks the core for it.
int EditBox::handle(int event)
{
    // FLTK counts the UTF-8 bytes here and the core the ANSI bytes; FLTK may
    // take the longest UTF-8 the core's limit allows (three bytes a character)
    // and the core has the last word.
    maximum_size(static_cast<int>(std::min<long long>(INT_MAX, 3LL * std::max(0, control_->limit))));
    switch (event) {
    case FL_FOCUS:
        if (!layer::HasFocus(control_))
            return 0;
        break;
    case FL_PUSH:
        layer::UserFocus(control_);
        if (!layer::HasFocus(control_))
            return 1;
        break;
    }
    return Fl_Input::handle(event);
}

// Runs after every change the user makes: typing, deleting, pasting, undo.
void EditBox::UserChanged(Fl_Widget *widget, void *)
{
    auto *box = static_cast<EditBox *>(widget);
    std::string typed(box->value(), static_cast<size_t>(box->size()));
    layer::UserEditText(box->control_, layer::Utf8ToAnsi(typed)); // a refused text leaves the core's
    std::string shown = layer::AnsiToUtf8(box->control_->text);
    if (shown != typed) {
        int chars = fl_utf_nb_char(reinterpret_cast<const unsigned char *>(typed.c_str()), box->position());
        box->value(shown.c_str(), static_cast<int>(shown.size()));
        box->position(static_cast<int>(Utf8PrefixBytes(shown, static_cast<size_t>(chars))));
    }
}

} // namespace fltkwin
