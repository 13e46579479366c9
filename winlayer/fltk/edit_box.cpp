// EditBox: the one-line edit box as an Fl_Input whose typing, pastes, Ctrl
// keys and context menu go through the core.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "accessibility.h"
#include "classic_look.h"
#include "codepage.h"
#include "key_table.h"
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
    edited_ = false;
}

void EditBox::Selection(int *start, int *end) const
{
    auto chars = [this](int bytes) { return fl_utf_nb_char(reinterpret_cast<const unsigned char *>(value()), bytes); };
    *start = chars(std::min(position(), mark()));
    *end = chars(std::max(position(), mark()));
}

// A paste (Ctrl+V, the menu, the middle button) puts in what the core allows,
// through FLTK's own replace, so that Undo takes it back.
int EditBox::Paste()
{
    int start, end;
    Selection(&start, &end);
    std::string pasted =
        layer::PastedText(control_, start, end, layer::Utf8ToAnsi({Fl::event_text(), size_t(Fl::event_length())}));
    std::string utf8 = layer::AnsiToUtf8(pasted);
    replace(position(), mark(), utf8.c_str(), static_cast<int>(utf8.size()));
    return 1;
}

namespace {

// Carries out on the widget's caret and selection what the core says an item
// of the menu or a Ctrl key does. A paste goes through FL_PASTE (EditBox::Paste).
void Perform(Fl_Input *box, layer::EditAction action)
{
    switch (action) {
    case layer::EditAction::Nothing:
        break;
    case layer::EditAction::Undo:
        box->undo();
        break;
    case layer::EditAction::Cut:
        box->copy(1);
        box->cut();
        break;
    case layer::EditAction::Copy:
        box->copy(1);
        break;
    case layer::EditAction::Paste:
        Fl::paste(*box, 1);
        break;
    case layer::EditAction::Clear:
        box->cut();
        break;
    case layer::EditAction::SelectAll:
        box->position(box->size(), 0);
        break;
    case layer::EditAction::DeleteToEnd:
        if (box->position() == box->mark())
            box->cut(box->position(), box->size());
        else
            box->cut();
        break;
    }
}

} // namespace

void EditBox::ShowMenu(int x, int y)
{
    int start, end;
    Selection(&start, &end);
    std::vector<Fl_Menu_Item> items = MenuItemsOf(
        layer::EditMenuItems(control_, start, end, edited_, Fl::clipboard_contains(Fl::clipboard_plain_text)));
    for (Fl_Menu_Item &item : items) {
        if (!item.text)
            continue;
        item.labelfont(kDialogFont);
        item.labelsize(DialogFontSize());
        item.labelcolor(colour::kText);
    }
    const Fl_Menu_Item *picked = items.front().popup(x, y);
    if (picked && layer::HasFocus(control_))
        Perform(this, static_cast<layer::EditAction>(reinterpret_cast<intptr_t>(picked->user_data())));
}

int EditBox::handle(int event)
{
    int used = HandleEvent(event);
    AccessibleEditWorked(control_); // a screen reader hears what the event did
    return used;
}

// Runs for each event FLTK sends the box, before Fl_Input sees it: the box
// takes FLTK's focus only when the core gave it the focus, and a click first
// asks the core for it.
int EditBox::HandleEvent(int event)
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
        if (Fl::event_button() == FL_RIGHT_MOUSE) {
            take_focus();
            ShowMenu(Fl::event_x(), Fl::event_y());
            return 1;
        }
        break;
    case FL_PASTE:
        return Paste();
    case FL_KEYBOARD: {
        int key = Fl::event_key();
        if (key == FL_Menu || (key == FL_F + 10 && Fl::event_state(FL_SHIFT))) {
            ShowMenu(x() + w() / 2, y() + h() / 2);
            return 1;
        }
        // The core says what a Ctrl key does; FLTK's own bindings (Ctrl+A
        // selecting all among them) never see it.
        if (std::optional<char> ctrl = EditCtrlKeyOf(key, Fl::event_state())) {
            Perform(this, layer::EditCtrlKey(control_, *ctrl));
            return 1;
        }
        // In a one-line box Up and Down move the caret as Left and Right do.
        if ((key == FL_Up || key == FL_Down) && !Fl::event_state(FL_CTRL | FL_ALT | FL_META)) {
            Fl::e_keysym = key == FL_Up ? FL_Left : FL_Right;
            int used = Fl_Input::handle(event);
            Fl::e_keysym = key;
            return used;
        }
        break;
    }
    }
    return Fl_Input::handle(event);
}

// Runs after every change the user makes: typing, deleting, pasting, undo.
void EditBox::UserChanged(Fl_Widget *widget, void *)
{
    auto *box = static_cast<EditBox *>(widget);
    box->edited_ = true;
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
