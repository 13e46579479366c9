// The controls of the desktop backend. Each draws the state that the layer's
// core keeps in its HWND__ and turns a click or a typed change into a User*
// call; none keeps a state of its own that the core also keeps. Each class
// has a file of its own, named after it (push_button.cpp, list_view.cpp...).
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <string>

#include "layer_input.h"

namespace fltkwin {

// A push button in the classic look. The owner says what a press and a click
// do, whether the button has the focus (a dotted mark), whether Enter would
// press it (a dark frame; without isDefault, while it has the focus) and
// whether it is held down from the keyboard (drawn pushed, as by the mouse).
class PushButton : public Fl_Widget {
public:
    PushButton(int x, int y, int w, int h);
    void SetCaption(const std::string &ansi); // its mnemonic, if any, underlined

    std::function<void()> onPress; // the mouse went down on it
    std::function<void()> onClick; // ... and came up over it
    std::function<bool()> hasFocus;
    std::function<bool()> isDefault;
    std::function<bool()> isPushed;
    int tabWidth = 48;

    int handle(int event) override;
    void draw() override;

private:
    std::string text_;       // UTF-8, without the mnemonic's mark
    size_t underlineAt_ = 0; // the underlined character's bytes in text_: [at, end)
    size_t underlineEnd_ = 0;
    bool tracking_ = false; // the mouse went down here and is still held
    bool sunk_ = false;     // drawn pressed: held and over the button
};

// A static text control: left-aligned lines, engraved when disabled.
class StaticText : public Fl_Widget {
public:
    StaticText(int x, int y, int w, int h, HWND control, int tabWidth);
    int handle(int) override { return 0; }
    void draw() override;

private:
    HWND control_;
    int tabWidth_;
};

// An icon static: one of the message box icons, centred in its rectangle.
class IconView : public Fl_Widget {
public:
    IconView(int x, int y, int w, int h, HWND control);
    int handle(int) override { return 0; }
    void draw() override;

private:
    HWND control_;
};

// The one-line edit box. What the user types goes to the core; the box then
// shows the core's text, so a character the code page cannot hold turns into
// '?' on the spot, as in an ANSI edit control. A paste puts in what the core
// says (one line, within the limit); a right-click, Shift+F10 or the menu
// key opens the context menu, its items enabled as the core says.
class EditBox : public Fl_Input {
public:
    EditBox(int x, int y, int w, int h, HWND control);
    void ShowCoreText(); // the program set a new text
    int handle(int event) override;

private:
    int HandleEvent(int event);
    static void UserChanged(Fl_Widget *widget, void *);
    int Paste();
    void ShowMenu(int x, int y);
    void Selection(int *start, int *end) const; // in characters, as the core counts them
    HWND control_;
    bool edited_ = false; // the user changed the text since the program set it: Undo can act
};

// A vertical scroll bar in the classic look. FLTK's scroll bar does the
// input; this draws it on the same geometry.
class ClassicScrollbar : public Fl_Scrollbar {
public:
    ClassicScrollbar(int x, int y, int w, int h);
    int handle(int event) override;
    void draw() override;

private:
    int ArrowHeight() const;
    int pressedArrow_ = 0; // 1 the upper arrow is held, 2 the lower
};

// The list box: draws only the rows in view, straight from the core's rows,
// so refilling it with thousands of rows costs one redraw.
class ListView : public Fl_Group {
public:
    ListView(int x, int y, int w, int h, HWND control, int rowHeight, int tabWidth);
    int PageRows() const; // whole rows that fit in the box
    void RowsChanged();
    void SelectionChanged();
    int handle(int event) override;
    void draw() override;

private:
    static void Scrolled(Fl_Widget *, void *data);
    void SyncBar();
    int RowAt(int y) const; // -1 below the last row
    HWND control_;
    ClassicScrollbar *bar_;
    int rowHeight_;
    int tabWidth_;
};

} // namespace fltkwin
