#include "win_functions.h"

#include <cstdarg>
#include <cstring>

namespace {

// The most a call stores, the terminating zero included.
constexpr int kOutputLimit = 1024;

// Collects output up to the limit and drops the rest.
class Output {
public:
    explicit Output(char *buffer) : buffer_(buffer) {}

    void Put(char c)
    {
        if (length_ < kOutputLimit - 1)
            buffer_[length_++] = c;
    }
    void Put(const char *text, size_t count)
    {
        for (size_t i = 0; i < count && length_ < kOutputLimit - 1; ++i)
            buffer_[length_++] = text[i];
    }
    void Pad(char c, int count)
    {
        for (int i = 0; i < count; ++i)
            Put(c);
    }
    int Finish()
    {
        buffer_[length_] = '\0';
        return length_;
    }

private:
    char *buffer_;
    int length_ = 0;
};

// Writes `value` in `base`, most significant digit first; returns the count.
int FormatDigits(unsigned value, unsigned base, bool upper, char *digits)
{
    const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[16];
    int n = 0;
    do {
        reversed[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        digits[i] = reversed[n - 1 - i];
    return n;
}

} // namespace

int wsprintfA(LPSTR buffer, LPCSTR format, ...)
{
    Output out(buffer);
    va_list args;
    va_start(args, format);

    const char *p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        const char *directive = p++; // from '%' to the conversion, copied whole if unknown
        bool left = false;
        bool zero = false;
        for (;; ++p) {
            if (*p == '-')
                left = true;
            else if (*p == '0')
                zero = true;
            else
                break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') {
            if (width < kOutputLimit) // anything wider is cut anyway
                width = width * 10 + (*p - '0');
            ++p;
        }
        char size = 0;
        if (*p == 'l' || *p == 'h')
            size = *p++;
        const char conversion = *p;

        // Text of the converted value; numbers are built in `digits`.
        const char *text = nullptr;
        size_t length = 0;
        char digits[16];
        bool negative = false;
        bool numeric = false;
        char ch = 0;
        bool known = true;

        switch (conversion) {
        case '%':
            if (size != 0) {
                known = false;
                break;
            }
            ch = '%';
            text = &ch;
            length = 1;
            break;
        case 'c':
            if (size == 'l') { // a wide character, which this layer has no use for
                known = false;
                break;
            }
            ch = char(va_arg(args, int));
            text = &ch;
            length = 1;
            break;
        case 's':
            if (size == 'l') { // a wide string
                known = false;
                break;
            }
            text = va_arg(args, const char *);
            if (text == nullptr)
                text = "(null)";
            length = std::strlen(text);
            break;
        case 'd':
        case 'i': {
            int value = va_arg(args, int);
            if (size == 'h')
                value = short(value);
            negative = value < 0;
            unsigned magnitude = negative ? 0u - unsigned(value) : unsigned(value);
            length = FormatDigits(magnitude, 10, false, digits);
            text = digits;
            numeric = true;
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned value = va_arg(args, unsigned);
            if (size == 'h')
                value = (unsigned short)value;
            length = FormatDigits(value, conversion == 'u' ? 10 : 16, conversion == 'X', digits);
            text = digits;
            numeric = true;
            break;
        }
        default:
            known = false;
            break;
        }

        if (!known) {
            // Not a conversion this function knows: the text goes out as
            // written, and no argument is taken.
            if (conversion == '\0') {
                out.Put(directive, size_t(p - directive));
            } else {
                out.Put(directive, size_t(p + 1 - directive));
                ++p;
            }
            continue;
        }

        int fill = width - int(length) - (negative ? 1 : 0);
        if (fill < 0)
            fill = 0;
        if (left) {
            if (negative)
                out.Put('-');
            out.Put(text, length);
            out.Pad(' ', fill);
        } else if (zero && numeric) {
            if (negative)
                out.Put('-');
            out.Pad('0', fill);
            out.Put(text, length);
        } else {
            out.Pad(' ', fill);
            if (negative)
                out.Put('-');
            out.Put(text, length);
        }
        ++p;
    }

    va_end(args);
    return out.Finish();
}
