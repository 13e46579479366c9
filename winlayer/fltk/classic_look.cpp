// The classic look: the scheme's colours and box types, the scale factor and
// dialog font, bevelled frames, and ANSI text drawn byte for byte.
#include "classic_look.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "codepage.h"

namespace fltkwin {

namespace colour {
const Fl_Color kFace = fl_rgb_color(192, 192, 192);
const Fl_Color kHighlight = fl_rgb_color(255, 255, 255);
const Fl_Color kShadow = fl_rgb_color(128, 128, 128);
const Fl_Color kDarkShadow = fl_rgb_color(0, 0, 0);
const Fl_Color kField = fl_rgb_color(255, 255, 255);
const Fl_Color kText = fl_rgb_color(0, 0, 0);
const Fl_Color kSelection = fl_rgb_color(0, 0, 128);
const Fl_Color kSelectionText = fl_rgb_color(255, 255, 255);
} // namespace colour

Fl_Boxtype SunkenFieldBox = FL_FREE_BOXTYPE;

namespace {

double g_scale = 1.0; // the desktop's, from SetUpLook

void HLine(int x, int y, int w)
{
    fl_xyline(x, y, x + w - 1);
}
void VLine(int x, int y, int h)
{
    fl_yxline(x, y, y + h - 1);
}

// One bevel ring, LinePx() wide: `lit` along the top and left, `dark` along
// the bottom and right, drawn as nested one-pixel rings so the corners meet
// on the diagonal.
void Ring(int x, int y, int w, int h, Fl_Color lit, Fl_Color dark)
{
    for (int i = 0; i < LinePx() && w > 0 && h > 0; ++i, ++x, ++y, w -= 2, h -= 2) {
        fl_color(lit);
        HLine(x, y, w - 1);
        VLine(x, y, h - 1);
        fl_color(dark);
        HLine(x, y + h - 1, w);
        VLine(x + w - 1, y, h);
    }
}

// The edit box's frame and background; a disabled box shows the face colour.
void SunkenFieldBoxDraw(int x, int y, int w, int h, Fl_Color fill)
{
    DrawSunkenField(x, y, w, h, Fl::draw_box_active() ? fill : colour::kFace);
}

} // namespace

void SetUpLook(double scale)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    g_scale = scale;
    Fl::scheme("none");
    Fl::background(192, 192, 192);
    Fl::background2(255, 255, 255);
    Fl::foreground(0, 0, 0);
    Fl::set_color(FL_SELECTION_COLOR, 0, 0, 128);
    int edge = 2 * LinePx(); // the field's two rings
    Fl::set_boxtype(SunkenFieldBox, SunkenFieldBoxDraw, edge, edge, 2 * edge, 2 * edge);
    // FLTK's own widgets take the same font, and its scroll bars our width.
    FL_NORMAL_SIZE = kDialogFontSize96;
    Fl::scrollbar_size(Scaled(kScrollbarWidth96));
}

double LookScale()
{
    return g_scale;
}

int Scaled(int pixels96)
{
    return static_cast<int>(std::lround(pixels96 * g_scale));
}

int LinePx()
{
    return std::max(1, Scaled(1));
}

// Halves round down here: a text a little smaller than the grown layout
// still fits it, where one a little larger might be cut off.
int DialogFontSize()
{
    return static_cast<int>(std::ceil(kDialogFontSize96 * g_scale - 0.5));
}

BaseUnits MeasureBaseUnits()
{
    fl_font(kDialogFont, kDialogFontSize96);
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    BaseUnits units;
    units.x = static_cast<int>(std::lround(fl_width(letters) / 52.0));
    units.y = fl_height();
    units.x = std::max(units.x, 1);
    units.y = std::max(units.y, 1);
    return units;
}

void DrawRaisedEdge(int x, int y, int w, int h)
{
    int t = LinePx();
    Ring(x, y, w, h, colour::kHighlight, colour::kDarkShadow);
    Ring(x + t, y + t, w - 2 * t, h - 2 * t, colour::kFace, colour::kShadow);
}

void DrawSunkenField(int x, int y, int w, int h, Fl_Color fill)
{
    int t = LinePx();
    Ring(x, y, w, h, colour::kShadow, colour::kHighlight);
    Ring(x + t, y + t, w - 2 * t, h - 2 * t, colour::kDarkShadow, colour::kFace);
    if (w > 4 * t && h > 4 * t) {
        fl_color(fill);
        fl_rectf(x + 2 * t, y + 2 * t, w - 4 * t, h - 4 * t);
    }
}

void DrawFlatFrame(int x, int y, int w, int h, Fl_Color line)
{
    fl_color(line);
    for (int i = 0; i < LinePx(); ++i)
        fl_rect(x + i, y + i, w - 2 * i, h - 2 * i);
}

void DrawFocusRect(int x, int y, int w, int h, Fl_Color dots)
{
    if (w <= 0 || h <= 0)
        return;
    int t = LinePx(); // a dot is t pixels square, and so is the gap
    fl_color(dots);
    for (int i = 0; i < w; i += 2 * t) {
        fl_rectf(x + i, y, std::min(t, w - i), std::min(t, h));
        fl_rectf(x + i, y + h - std::min(t, h), std::min(t, w - i), std::min(t, h));
    }
    for (int j = 0; j < h; j += 2 * t) {
        fl_rectf(x, y + j, std::min(t, w), std::min(t, h - j));
        fl_rectf(x + w - std::min(t, w), y + j, std::min(t, w), std::min(t, h - j));
    }
}

std::string ScreenText(std::string_view ansi, bool multiLine)
{
    static const char box[] = "\xE2\x96\xAF"; // U+25AF WHITE VERTICAL RECTANGLE
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    size_t start = 0;
    auto flush = [&](size_t end) {
        if (end > start)
            out += layer::AnsiToUtf8(ansi.substr(start, end - start));
    };
    for (size_t i = 0; i < ansi.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(ansi[i]);
        bool lineBreak = multiLine && (c == '\n' || (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n'));
        bool control = (c < 0x20 && c != '\t' && !lineBreak) || c == 0x7F || layer::IsUnassignedAnsi(c);
        if (control) {
            flush(i);
            out += box;
            start = i + 1;
        }
    }
    flush(ansi.size());
    return out;
}

int DrawTextLine(std::string_view utf8, int left, int x, int baseline, int tabWidth, int right)
{
    tabWidth = std::max(tabWidth, 1);
    size_t pos = 0;
    while (pos <= utf8.size() && x < right) {
        size_t tab = utf8.find('\t', pos);
        size_t end = tab == std::string_view::npos ? utf8.size() : tab;
        std::string_view piece = utf8.substr(pos, end - pos);
        // No glyph is narrower than two pixels, so this many characters fill
        // the rest of the line; a long text costs no more than a short one.
        piece = piece.substr(0, Utf8PrefixBytes(piece, static_cast<size_t>(right - x) / 2 + 2));
        if (!piece.empty()) {
            fl_draw(piece.data(), static_cast<int>(piece.size()), x, baseline);
            x += static_cast<int>(std::lround(fl_width(piece.data(), static_cast<int>(piece.size()))));
        }
        if (tab == std::string_view::npos)
            break;
        x = left + ((x - left) / tabWidth + 1) * tabWidth;
        pos = tab + 1;
    }
    return x;
}

int TextLineWidth(std::string_view utf8, int tabWidth)
{
    tabWidth = std::max(tabWidth, 1);
    int x = 0;
    size_t pos = 0;
    for (;;) {
        size_t tab = utf8.find('\t', pos);
        size_t end = tab == std::string_view::npos ? utf8.size() : tab;
        if (end > pos)
            x += static_cast<int>(std::lround(fl_width(utf8.data() + pos, static_cast<int>(end - pos))));
        if (tab == std::string_view::npos)
            return x;
        x = (x / tabWidth + 1) * tabWidth;
        pos = tab + 1;
    }
}

void DrawEngraved(const std::function<void(int dx, int dy)> &draw)
{
    fl_color(colour::kHighlight);
    draw(LinePx(), LinePx());
    fl_color(colour::kShadow);
    draw(0, 0);
}

void DrawEngravedLine(std::string_view utf8, int x, int baseline, int tabWidth, int right)
{
    DrawEngraved([&](int dx, int dy) { DrawTextLine(utf8, x + dx, x + dx, baseline + dy, tabWidth, right); });
}

size_t Utf8PrefixBytes(std::string_view utf8, size_t chars)
{
    size_t at = 0;
    for (; at < utf8.size() && chars > 0; --chars)
        layer::DecodeUtf8(utf8, &at); // moves past one character, or past a malformed sequence
    return at;
}

void DrawTextBlock(std::string_view utf8, int x, int y, int w, int h, bool enabled, int tabWidth)
{
    fl_push_clip(x, y, w, h);
    int lineHeight = fl_height();
    int baseline = y + lineHeight - fl_descent();
    size_t pos = 0;
    while (pos <= utf8.size() && baseline - lineHeight < y + h) {
        size_t end = utf8.find('\n', pos);
        if (end == std::string_view::npos)
            end = utf8.size();
        std::string_view line = utf8.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (enabled) {
            fl_color(colour::kText);
            DrawTextLine(line, x, x, baseline, tabWidth, x + w);
        } else {
            DrawEngravedLine(line, x, baseline, tabWidth, x + w);
        }
        if (end == utf8.size())
            break;
        pos = end + 1;
        baseline += lineHeight;
    }
    fl_pop_clip();
}

} // namespace fltkwin
