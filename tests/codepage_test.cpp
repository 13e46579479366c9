/*
 * Checks the layer's conversions between its single-byte code page and UTF-8: each nonzero byte
 * round-trips, sample bytes map to fixed code points, code points the page lacks and malformed
 * UTF-8 become '?', embedded zeros survive, and the per-character functions agree with the string
 * ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "codepage.h"

using layer::AnsiToUtf8;
using layer::Utf8ToAnsi;

TEST(CodePage, EveryByteRoundTrips)
{
    std::string all;
    // Byte 0 is left out here; EmbeddedZeroIsKept covers it.
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    const std::string utf8 = AnsiToUtf8(all);
    EXPECT_EQ(Utf8ToAnsi(utf8), all);
}

TEST(CodePage, SampleMappings)
{
    struct Case {
        unsigned char byte;
        const char *utf8;
    };
    // Unassigned bytes such as 0x81 become the C1 code point of the same value, which is why they
    // round-trip as well.
    const Case cases[] = {
        {0x41, "A"},
        {0x80, "\xE2\x82\xAC"}, // U+20AC euro sign
        {0x81, "\xC2\x81"},     // unassigned: U+0081
        {0x8D, "\xC2\x8D"},
        {0x8F, "\xC2\x8F"},
        {0x90, "\xC2\x90"},
        {0x9D, "\xC2\x9D"},
        {0x83, "\xC6\x92"},     // U+0192 f with hook
        {0x99, "\xE2\x84\xA2"}, // U+2122 trade mark
        {0x9F, "\xC5\xB8"},     // U+0178 Y with diaeresis
        {0xA0, "\xC2\xA0"},
        {0xE9, "\xC3\xA9"}, // e acute
        {0xFF, "\xC3\xBF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(AnsiToUtf8(std::string(1, char(c.byte))), c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), std::string(1, char(c.byte)));
    }
}

TEST(CodePage, WhatThePageCannotHoldBecomesQuestionMark)
{
    struct Case {
        const char *name;
        const char *utf8;
        const char *ansi;
    };
    // In the malformed cases each byte that cannot start or continue a sequence gives its own '?':
    // the F8 lead and its four continuation bytes give five, while a cut-short C3 gives one and
    // the C3 A9 after it still decodes to byte 0xE9.
    const Case cases[] = {
        // Well-formed code points outside the page.
        {"U+0080, a C1 code point 1252 assigns elsewhere", "a\xC2\x80z", "a?z"},
        {"U+0100", "\xC4\x80", "?"},
        {"U+4E2D", "x\xE4\xB8\xADy", "x?y"},
        {"U+1F600", "\xF0\x9F\x98\x80", "?"},
        {"two in a row", "\xE4\xB8\xAD\xE6\x96\x87", "??"},
        // Malformed sequences: one '?' each.
        {"stray continuation bytes", "a\x80\xBFz", "a??z"},
        {"overlong slash", "\xC0\xAF", "?"},
        {"overlong NUL", "\xC0\x80", "?"},
        {"overlong three-byte", "\xE0\x80\xAF", "?"},
        {"overlong four-byte", "\xF0\x80\x80\xAF", "?"},
        {"surrogate", "\xED\xA0\x80", "?"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "?"},
        {"F8 lead", "\xF8\x88\x80\x80\x80", "?????"},
        {"FF byte", "a\xFFz", "a?z"},
        {"cut short before ASCII", "\xE2\x82z", "?z"},
        {"cut short at the end", "ab\xE2\x82", "ab?"},
        {"cut short before another lead", "\xC3\xC3\xA9", "?\xE9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    }
}

TEST(CodePage, EmbeddedZeroIsKept)
{
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(AnsiToUtf8(withZero), withZero);
    EXPECT_EQ(Utf8ToAnsi(withZero), withZero);
}

// The character forms that engtool builds on agree with the string forms the
// window shows entries through: the same character for every byte, and no
// character for a code point the other has no byte for.
TEST(CodePage, CharacterFormsAgreeWithStringForms)
{
    for (int b = 1; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        std::string utf8;
        layer::AppendUtf8(utf8, layer::CodePointOfAnsi(static_cast<unsigned char>(b)));
        EXPECT_EQ(utf8, AnsiToUtf8(byte)) << "byte " << b;
        // AnsiOfCodePoint undoes CodePointOfAnsi for every byte.
        EXPECT_EQ(layer::AnsiOfCodePoint(layer::CodePointOfAnsi(static_cast<unsigned char>(b))), b);
    }
    // Every code point but the surrogates must encode and decode back whole, with at moved to the
    // end.
    for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string utf8;
        layer::AppendUtf8(utf8, cp);
        size_t at = 0;
        ASSERT_EQ(layer::DecodeUtf8(utf8, &at), long(cp));
        ASSERT_EQ(at, utf8.size());
        std::string layers = Utf8ToAnsi(utf8);
        int ours = layer::AnsiOfCodePoint(cp);
        // '?' converts to "?" as itself, so only other code points that come out as '?' count as
        // having no byte; ours must be negative exactly then, and otherwise equal the byte
        // Utf8ToAnsi gave.
        bool layerHasNone = layers == "?" && cp != '?';
        ASSERT_EQ(ours < 0, layerHasNone) << "U+" << std::hex << static_cast<unsigned>(cp);
        if (ours >= 0) {
            ASSERT_EQ(static_cast<unsigned char>(layers[0]), ours);
        }
    }
}
