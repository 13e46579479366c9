/*
 * Checks wsprintfA against expected texts: integer conversions with flags, widths and size
 * prefixes, strings and null strings, and literal percents. It also covers directives it copies
 * unconverted without taking an argument, and the cut at 1024 bytes. Each case goes through
 * Format, which checks that the returned count, the position of the terminating zero and strlen
 * all agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "windows_api.h"

namespace {

// Formats into a buffer larger than wsprintfA may fill, so that writing past
// its limit would show; returns the text, checking the count against it.
template <typename... Args> std::string Format(const char *format, Args... args)
{
    char buffer[2048];
    // Filling with 'Z' makes a missing terminator visible: buffer[n] would then not be zero and
    // strlen would run past n.
    std::memset(buffer, 'Z', sizeof buffer);
    const int n = wsprintfA(buffer, format, args...);
    EXPECT_GE(n, 0);
    EXPECT_EQ(buffer[n], '\0');
    EXPECT_EQ(std::strlen(buffer), size_t(n));
    return std::string(buffer, size_t(n));
}

} // namespace

TEST(Wsprintf, Integers)
{
    struct Case {
        const char *format;
        int value;
        const char *expected;
    };
    // Each value is passed as an int, and %u and %x read its 32 bits as unsigned, so -1 prints as
    // 4294967295 and ffffffff. With the zero flag the sign counts toward the width: %04d of -5 is
    // '-' plus 005.
    const Case cases[] = {
        {"%d", 0, "0"},
        {"%d", 42, "42"},
        {"%i", -42, "-42"},
        {"%d", INT32_MIN, "-2147483648"},
        {"%d", INT32_MAX, "2147483647"},
        {"%04d", 0, "0000"},
        {"%04d", 7, "0007"},
        {"%04d", 12345, "12345"},
        {"%04d", -5, "-005"},
        {"%04d", -12345, "-12345"},
        {"%5d", -5, "   -5"},
        {"%-5d|", -5, "-5   |"},
        {"%-05d|", 5, "5    |"}, // '-' wins over '0'
        {"%ld", -7, "-7"},
        {"%hd", 0x12345, "9029"}, // 'h' keeps the low 16 bits, signed
        {"%hd", 0xFFFF, "-1"},
        {"%u", -1, "4294967295"},
        {"%u", 0, "0"},
        {"%lu", 123, "123"},
        {"%hu", -1, "65535"},
        {"%x", 255, "ff"},
        {"%X", 255, "FF"},
        {"%x", -1, "ffffffff"},
        {"%X", int(0xDEADBEEF), "DEADBEEF"},
        {"%08X", 0xBEEF, "0000BEEF"},
        {"%-6x|", 0xab, "ab    |"},
        {"%c", 'A', "A"},
        {"%3c|", 'A', "  A|"},
        {"%-3c|", 'A', "A  |"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format, c.value), c.expected);
    }
}

TEST(Wsprintf, UnsignedArgumentsOfFullWidth)
{
    EXPECT_EQ(Format("%u", 0xFFFFFFFFu), "4294967295");
    EXPECT_EQ(Format("%x", 0x80000000u), "80000000");
    EXPECT_EQ(Format("%lX", DWORD(0xCAFEF00D)), "CAFEF00D");
}

TEST(Wsprintf, Strings)
{
    EXPECT_EQ(Format("%s - [%s]", "Lexivane", "C:\\data\\game.eng"), "Lexivane - [C:\\data\\game.eng]");
    EXPECT_EQ(Format("[%8s]", "abc"), "[     abc]");
    EXPECT_EQ(Format("[%-8s]", "abc"), "[abc     ]");
    EXPECT_EQ(Format("[%2s]", "abcdef"), "[abcdef]");
    EXPECT_EQ(Format("[%s]", ""), "[]");
    // A null string pointer prints as (null) instead of being read.
    EXPECT_EQ(Format("[%s]", static_cast<const char *>(nullptr)), "[(null)]");
    // The argument's contents are copied, never read as a format.
    EXPECT_EQ(Format("%s|%d", "100% %s %d", 3), "100% %s %d|3");
    EXPECT_EQ(Format("%hs", "narrow"), "narrow");
}

TEST(Wsprintf, StatusLineOfTheEditor)
{
    EXPECT_EQ(Format("ID %04d\t\tLine %d/%d\tLength %d", 0, 1, 3, 5), "ID 0000\t\tLine 1/3\tLength 5");
    // These are the widest values the status line is checked with; %04d widens to five digits
    // rather than cutting 32766.
    EXPECT_EQ(Format("ID %04d\t\tLine %d/%d\tLength %d", 32766, 32767, 32767, 0),
              "ID 32766\t\tLine 32767/32767\tLength 0");
}

TEST(Wsprintf, PercentAndUnknownConversions)
{
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("%%d"), "%d");
    // Unknown conversions are copied as written and take no argument.
    EXPECT_EQ(Format("%q %d", 5), "%q 5");
    EXPECT_EQ(Format("%-5q %d", 5), "%-5q 5");
    EXPECT_EQ(Format("%f %d", 5), "%f 5");
    // The 5 lands in the trailing %d, showing that the copied %*d took no argument.
    EXPECT_EQ(Format("%*d %d", 5), "%*d 5");
    EXPECT_EQ(Format("%n %d", 5), "%n 5");
    EXPECT_EQ(Format("%.3s %d", 5), "%.3s 5");
    EXPECT_EQ(Format("%ls %d", 5), "%ls 5");
    EXPECT_EQ(Format("end %"), "end %");
    EXPECT_EQ(Format("end %-0"), "end %-0");
}

TEST(Wsprintf, OutputIsCutAt1024BytesWithTheZero)
{
    const std::string big(2000, 'x');
    char buffer[4096];
    std::memset(buffer, 'Z', sizeof buffer);
    const int n = wsprintfA(buffer, "%s", big.c_str());
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(std::string(buffer, 1023), big.substr(0, 1023));
    EXPECT_EQ(buffer[1023], '\0');
    // Byte 1024 still holds 'Z', so nothing is written past the 1023 characters and their zero.
    EXPECT_EQ(buffer[1024], 'Z');

    // The cut falls the same way inside padding, numbers and plain text.
    EXPECT_EQ(Format("%2000d", 1), std::string(1023, ' '));
    // The 1020 letters leave room for 3 of the 6 digits: 123.
    EXPECT_EQ(Format("%s%d", std::string(1020, 'a').c_str(), 123456), std::string(1020, 'a') + "123");
    EXPECT_EQ(Format(std::string(1500, 'p').c_str()), std::string(1023, 'p'));
    // Exactly 1023 bytes still fit whole.
    EXPECT_EQ(Format("%s", std::string(1023, 'e').c_str()), std::string(1023, 'e'));
}
