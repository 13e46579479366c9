// The classic look of the desktop backend: grey faces, bevelled edges, the
// dialog font, and text drawn byte for byte. Every text goes to the screen
// through DrawTextLine, which gives no meaning to '@', '&' or '%'.
#pragma once

#include <FL/Enumerations.H>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace fltkwin {

// The colours of the classic scheme.
namespace colour {
extern const Fl_Color kFace;       // dialogs, buttons
extern const Fl_Color kHighlight;  // the lit edge
extern const Fl_Color kShadow;     // the inner dark edge, grey text
extern const Fl_Color kDarkShadow; // the outer dark edge
extern const Fl_Color kField;      // list and edit backgrounds
extern const Fl_Color kText;
extern const Fl_Color kSelection; // a selected row or text
extern const Fl_Color kSelectionText;
} // namespace colour

// The dialog font: a small sans-serif face, close to 8-point MS Sans Serif.
// Its pixel size is kDialogFontSize96 at 96 dots per inch and DialogFontSize()
// on this desktop.
constexpr Fl_Font kDialogFont = FL_HELVETICA;
constexpr int kDialogFontSize96 = 11;
int DialogFontSize();

// Box types for FLTK widgets that draw their own frame (the edit box).
extern Fl_Boxtype SunkenFieldBox;

// Sets the scheme, the colours, the box types and the desktop's scale factor
// (1.0 at 96 dots per inch) once per process; later calls change nothing.
void SetUpLook(double scale);

// The scale factor SetUpLook took, and a length given in pixels at 96 dots
// per inch on this desktop, rounded to the nearest pixel.
double LookScale();
int Scaled(int pixels96);
// The width of the look's lines: every edge, bevel ring, dot and engraved
// offset is a whole number of these, so lines stay crisp at any factor.
int LinePx();
// The width of a scroll bar, ours and FLTK's own, at 96 dots per inch.
constexpr int kScrollbarWidth96 = 16;

// The dialog font's base units: the average width of the 52 letters and the
// line height, as the Windows dialog manager measures them, in the font at 96
// dots per inch. The layout made from them is then scaled as a whole, edge by
// edge, so that it keeps its proportions at any factor. Needs the display.
struct BaseUnits {
    int x = 0, y = 0;
};
BaseUnits MeasureBaseUnits();

// Frames, outside in, each ring LinePx() wide. Each covers exactly the given
// rectangle.
void DrawRaisedEdge(int x, int y, int w, int h);                 // a button at rest
void DrawSunkenField(int x, int y, int w, int h, Fl_Color fill); // list, edit box
void DrawFocusRect(int x, int y, int w, int h, Fl_Color dots);   // dotted, one line apart
void DrawFlatFrame(int x, int y, int w, int h, Fl_Color line);   // a button held down; the default's outline

// UTF-8 for the screen from an ANSI text. Control characters other than tab
// (and line feed, when `multiLine`) become an open box instead of nothing or
// "^X"; so do the bytes that the code page leaves without a character.
std::string ScreenText(std::string_view ansi, bool multiLine);

// Draws one line of UTF-8 (no line feeds) at `x` on `baseline` in the current
// font and colour, tabs advancing to the next multiple of `tabWidth` from
// `left`; nothing is drawn past `right`. Returns the x after the text.
int DrawTextLine(std::string_view utf8, int left, int x, int baseline, int tabWidth, int right);
// The width DrawTextLine would take.
int TextLineWidth(std::string_view utf8, int tabWidth);

// Draws what `draw(dx, dy)` draws at an offset, engraved in the face as a
// disabled control shows it: a lit copy one line down and right, grey on top.
void DrawEngraved(const std::function<void(int dx, int dy)> &draw);
// DrawTextLine's line, engraved, with tabs counted from `x`.
void DrawEngravedLine(std::string_view utf8, int x, int baseline, int tabWidth, int right);

// The byte length of the first `chars` characters of `utf8`, at most all of it.
size_t Utf8PrefixBytes(std::string_view utf8, size_t chars);

// Draws `utf8`, split at line feeds, from the top-left corner, one font height
// per line; grey and embossed when `enabled` is false.
void DrawTextBlock(std::string_view utf8, int x, int y, int w, int h, bool enabled, int tabWidth);

} // namespace fltkwin
