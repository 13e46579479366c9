// The text of an edit box or a static as a screen reader reads it
// (AtkText): offsets count characters of the text as shown; the edit box's
// caret and selection are its widget's.
#include <FL/Fl_Input.H>

#include <algorithm>
#include <string>

#include "accessible_objects.h"
#include "dialog_window.h"

namespace fltkwin {

namespace {

// Read afresh on each call from the core, so offsets always match the text as it is now; length
// counts characters, not bytes.
struct Shown {
    HWND control = nullptr;
    std::string text; // UTF-8
    glong length = 0; // in characters
};

Shown ShownOf(AtkText *object)
{
    Shown s;
    s.control = WindowOf(ATK_OBJECT(object));
    if (s.control) {
        s.text = ShownText(s.control);
        // Counts UTF-8 characters: "café" is 5 bytes but 4 characters.
        s.length = g_utf8_strlen(s.text.c_str(), -1);
    }
    return s;
}

int ByteAt(const Shown &s, glong offset)
{
    // Out-of-range offsets land at the ends: in "café", offset 4 gives byte 5, and so does offset
    // 9 after clamping to 4.
    offset = std::clamp<glong>(offset, 0, s.length);
    return static_cast<int>(g_utf8_offset_to_pointer(s.text.c_str(), offset) - s.text.c_str());
}

glong CharAt(const Fl_Input *input, int byte)
{
    // Turns a byte position from the widget (caret or mark) into a character offset in the
    // widget's own value, clamped to its size.
    byte = std::clamp(byte, 0, input->size());
    return g_utf8_pointer_to_offset(input->value(), input->value() + byte);
}

gchar *Slice(const Shown &s, glong start, glong end)
{
    // A negative end, as ATK passes -1, or one past the text means up to the end; start is clamped
    // to at most end, so a reversed range gives an empty string.
    if (end < 0 || end > s.length)
        end = s.length;
    start = std::clamp<glong>(start, 0, end);
    return g_utf8_substring(s.text.c_str(), start, end);
}

gchar *GetText(AtkText *object, gint start, gint end)
{
    return Slice(ShownOf(object), start, end);
}

gint CharacterCount(AtkText *object)
{
    return static_cast<gint>(ShownOf(object).length);
}

gunichar CharacterAt(AtkText *object, gint offset)
{
    Shown s = ShownOf(object);
    // Any offset outside the text answers 0 rather than a character.
    if (offset < 0 || offset >= s.length)
        return 0;
    return g_utf8_get_char(s.text.c_str() + ByteAt(s, offset));
}

gint CaretOffset(AtkText *object)
{
    Fl_Input *input = InputOf(WindowOf(ATK_OBJECT(object)));
    // A control without an input widget, such as a static, reports its caret at 0.
    return input ? static_cast<gint>(CharAt(input, input->position())) : 0;
}

gboolean SetCaretOffset(AtkText *object, gint offset)
{
    Shown s = ShownOf(object);
    Fl_Input *input = InputOf(s.control);
    if (!input)
        return FALSE;
    // ByteAt clamps, so an offset past the end puts the caret after the last character.
    input->position(ByteAt(s, offset));
    return TRUE;
}

// The piece of the text around `offset`: a character, a word (runs of
// non-blanks), or a line; sentences and paragraphs are taken as lines.
void Around(const Shown &s, glong offset, AtkTextGranularity granularity, glong *start, glong *end)
{
    // Word example: in "ab cd" at offset 3, a stops at 3 because chars[2] is a blank and b runs to
    // 5, giving "cd". Line example: in "one\ntwo" at offset 1, a is 0 and b stops at 3, then takes
    // the line feed to end at 4, giving "one\n".
    offset = std::clamp<glong>(offset, 0, s.length);
    std::u32string chars;
    for (const char *p = s.text.c_str(); *p; p = g_utf8_next_char(p))
        chars.push_back(g_utf8_get_char(p));
    auto breaks = [&](char32_t c) {
        if (granularity == ATK_TEXT_GRANULARITY_WORD)
            return c == U' ' || c == U'\t' || c == U'\n';
        return c == U'\n';
    };
    // At the end of the text, offset equals length, so the span is empty.
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        *start = offset;
        *end = std::min<glong>(offset + 1, s.length);
        return;
    }
    glong a = offset, b = offset;
    while (a > 0 && !breaks(chars[a - 1]))
        --a;
    while (b < s.length && !breaks(chars[b]))
        ++b;
    if (granularity == ATK_TEXT_GRANULARITY_LINE || granularity == ATK_TEXT_GRANULARITY_SENTENCE ||
        granularity == ATK_TEXT_GRANULARITY_PARAGRAPH) {
        if (b < s.length)
            ++b; // the line feed ends the line it closes
    }
    *start = a;
    *end = b;
}

gchar *StringAtOffset(AtkText *object, gint offset, AtkTextGranularity granularity, gint *start, gint *end)
{
    Shown s = ShownOf(object);
    glong a = 0, b = 0;
    Around(s, offset, granularity, &a, &b);
    *start = static_cast<gint>(a);
    *end = static_cast<gint>(b);
    return Slice(s, a, b);
}

AtkTextGranularity GranularityOf(AtkTextBoundary boundary)
{
    // Sentence, line and paragraph boundaries all fall to lines, as Around does.
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        return ATK_TEXT_GRANULARITY_CHAR;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
        return ATK_TEXT_GRANULARITY_WORD;
    default:
        return ATK_TEXT_GRANULARITY_LINE;
    }
}

gchar *TextAtOffset(AtkText *object, gint offset, AtkTextBoundary boundary, gint *start, gint *end)
{
    return StringAtOffset(object, offset, GranularityOf(boundary), start, end);
}

gint SelectionCount(AtkText *object)
{
    Fl_Input *input = InputOf(WindowOf(ATK_OBJECT(object)));
    // The widget keeps the selection as its caret and mark; when the two are equal, nothing is
    // selected.
    return input && input->position() != input->mark() ? 1 : 0;
}

gchar *GetSelection(AtkText *object, gint i, gint *start, gint *end)
{
    *start = *end = 0;
    Shown s = ShownOf(object);
    Fl_Input *input = InputOf(s.control);
    if (!input || i != 0 || input->position() == input->mark())
        return nullptr;
    *start = static_cast<gint>(CharAt(input, std::min(input->position(), input->mark())));
    *end = static_cast<gint>(CharAt(input, std::max(input->position(), input->mark())));
    return Slice(s, *start, *end);
}

gboolean SetSelection(AtkText *object, gint i, gint start, gint end)
{
    Shown s = ShownOf(object);
    Fl_Input *input = InputOf(s.control);
    if (!input || i != 0)
        return FALSE;
    // The caret goes to end and the mark to start, so the caret ends up at the selection's far
    // end.
    input->position(ByteAt(s, end), ByteAt(s, start));
    return TRUE;
}

gboolean AddSelection(AtkText *object, gint start, gint end)
{
    // Only one selection is kept, so adding one replaces whatever was selected.
    return SetSelection(object, 0, start, end);
}

gboolean RemoveSelection(AtkText *object, gint i)
{
    Fl_Input *input = InputOf(WindowOf(ATK_OBJECT(object)));
    if (!input || i != 0)
        return FALSE;
    // Setting the position alone moves the mark onto the caret, which clears the selection and
    // leaves the caret where it was.
    input->position(input->position());
    return TRUE;
}

} // namespace

void InitText(gpointer iface, gpointer)
{
    auto *text = static_cast<AtkTextIface *>(iface);
    text->get_text = GetText;
    text->get_character_count = CharacterCount;
    text->get_character_at_offset = CharacterAt;
    text->get_caret_offset = CaretOffset;
    text->set_caret_offset = SetCaretOffset;
    text->get_string_at_offset = StringAtOffset;
    text->get_text_at_offset = TextAtOffset;
    text->get_n_selections = SelectionCount;
    text->get_selection = GetSelection;
    text->set_selection = SetSelection;
    text->add_selection = AddSelection;
    text->remove_selection = RemoveSelection;
}

} // namespace fltkwin
