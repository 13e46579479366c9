// PushButton: a push button drawn in the classic look, with its mnemonic,
// pressed look and default frame, clicked on release over it.
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "classic_look.h"
#include "widgets.h"

namespace fltkwin {

PushButton::PushButton(int x, int y, int w, int h) : Fl_Widget(x, y, w, h)
{
    box(FL_NO_BOX);
}

// Runs when the button is made and whenever the program sets a new text.
void PushButton::SetCaption(const std::string &ansi)
{
    layer::Caption caption = layer::CaptionOf(ansi);
    text_ = ScreenText(caption.text, false);
    underlineAt_ = underlineEnd_ = 0;
    if (caption.underline >= 0) {
        // One ANSI byte a character, so the byte index counts characters.
        underlineAt_ = Utf8PrefixBytes(text_, static_cast<size_t>(caption.underline));
        underlineEnd_ = Utf8PrefixBytes(text_, static_cast<size_t>(caption.underline) + 1);
    }
    redraw();
}

// Runs for each event FLTK sends the button: a left press sinks it and tells
// the owner, a drag sinks or raises it as the mouse leaves or comes back, and
// a release over it is the click.
int PushButton::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE)
            return 0;
        tracking_ = sunk_ = true;
        redraw();
        if (onPress)
            onPress();
        return 1;
    case FL_DRAG:
        if (!tracking_)
            return 0;
        if (Fl::event_inside(this) != sunk_) {
            sunk_ = !sunk_;
            redraw();
        }
        return 1;
    case FL_RELEASE: {
        if (!tracking_)
            return 0;
        bool clicked = sunk_;
        tracking_ = sunk_ = false;
        redraw();
        if (clicked && onClick)
            onClick(); // may run a nested loop; the button outlives it
        return 1;
    }
    case FL_FOCUS: // FLTK's focus follows the owner's, never its own navigation
        return hasFocus && hasFocus() ? 1 : 0;
    case FL_UNFOCUS:
        return 1;
    default:
        return 0;
    }
}

// Runs when FLTK redraws the button: after SetCaption, a press or a release, and
// whenever the owner asks because the focus or the default button moved.
void PushButton::draw()
{
    int X = x(), Y = y(), W = w(), H = h();
    bool focused = hasFocus && hasFocus();
    bool isDef = isDefault ? isDefault() : focused;
    fl_color(colour::kFace);
    fl_rectf(X, Y, W, H);
    int bx = X, by = Y, bw = W, bh = H;
    int t = LinePx();
    if (isDef) { // the button Enter would press wears a dark frame
        DrawFlatFrame(X, Y, W, H, colour::kDarkShadow);
        bx += t, by += t, bw -= 2 * t, bh -= 2 * t;
    }
    bool sunk = sunk_ || (isPushed && isPushed());
    if (sunk)
        DrawFlatFrame(bx, by, bw, bh, colour::kShadow);
    else
        DrawRaisedEdge(bx, by, bw, bh);

    fl_font(kDialogFont, DialogFontSize());
    int shift = sunk ? t : 0;
    int textX = X + (W - TextLineWidth(text_, tabWidth)) / 2 + shift;
    int baseline = Y + (H - fl_height()) / 2 + fl_height() - fl_descent() + shift;
    fl_push_clip(bx + 2 * t, by + 2 * t, bw - 4 * t, bh - 4 * t);
    std::string_view text(text_);
    int underX = textX + TextLineWidth(text.substr(0, underlineAt_), tabWidth);
    int underW = TextLineWidth(text.substr(underlineAt_, underlineEnd_ - underlineAt_), tabWidth);
    auto underline = [&](int dx, int dy) {
        for (int i = 0; underW > 0 && i < t; ++i)
            fl_xyline(underX + dx, baseline + t + i + dy, underX + underW - 1 + dx);
    };
    if (active_r()) {
        fl_color(colour::kText);
        DrawTextLine(text_, textX, textX, baseline, tabWidth, bx + bw - 2 * t);
        underline(0, 0);
    } else {
        DrawEngravedLine(text_, textX, baseline, tabWidth, bx + bw - 2 * t);
        DrawEngraved(underline);
    }
    fl_pop_clip();
    if (focused)
        DrawFocusRect(X + 4 * t, Y + 4 * t, W - 8 * t, H - 8 * t, colour::kText);
}

} // namespace fltkwin
