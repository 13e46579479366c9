// wsprintfA: the directives Windows' own formatter knows, with their flags,
// width and size, and its limit of 1024 bytes a call.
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

// A directive's flags, width and size, up to its conversion character.
struct Directive {
    bool left = false; // '-'
    bool zero = false; // '0'
    int width = 0;
    char size = 0; // 'l', 'h' or none
    char conversion = 0;
};

// Reads the directive after a '%' at p; returns where its conversion
// character stands (which may be the terminating zero).
const char *ReadDirective(const char *p, Directive *d)
{
    for (;; ++p) {
        if (*p == '-')
            d->left = true;
        else if (*p == '0')
            d->zero = true;
        else
            break;
    }
    while (*p >= '0' && *p <= '9') {
        if (d->width < kOutputLimit) // anything wider is cut anyway
            d->width = d->width * 10 + (*p - '0');
        ++p;
    }
    if (*p == 'l' || *p == 'h')
        d->size = *p++;
    d->conversion = *p;
    return p;
}

// Text of a converted value; numbers are built in `digits`, a character in
// `ch`, so that `text` may point into the value itself.
struct Converted {
    const char *text = nullptr;
    size_t length = 0;
    char digits[16];
    char ch = 0;
    bool negative = false;
    bool numeric = false;
};

// A number's digits into c, its sign kept apart.
void ConvertNumber(const Directive &d, va_list *args, Converted *c)
{
    if (d.conversion == 'd' || d.conversion == 'i') {
        int value = va_arg(*args, int);
        if (d.size == 'h')
            value = short(value);
        c->negative = value < 0;
        unsigned magnitude = c->negative ? 0u - unsigned(value) : unsigned(value);
        c->length = FormatDigits(magnitude, 10, false, c->digits);
    } else {
        unsigned value = va_arg(*args, unsigned);
        if (d.size == 'h')
            value = (unsigned short)value;
        c->length = FormatDigits(value, d.conversion == 'u' ? 10 : 16, d.conversion == 'X', c->digits);
    }
    c->text = c->digits;
    c->numeric = true;
}

// Converts the directive's argument, taken from args, into c. False, with no
// argument taken, when the directive is not one this function knows.
bool Convert(const Directive &d, va_list *args, Converted *c)
{
    switch (d.conversion) {
    case '%':
        if (d.size != 0)
            return false;
        c->ch = '%';
        break;
    case 'c':
        if (d.size == 'l') // a wide character, which this layer has no use for
            return false;
        c->ch = char(va_arg(*args, int));
        break;
    case 's':
        if (d.size == 'l') // a wide string
            return false;
        c->text = va_arg(*args, const char *);
        if (c->text == nullptr)
            c->text = "(null)";
        c->length = std::strlen(c->text);
        return true;
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
        ConvertNumber(d, args, c);
        return true;
    default:
        return false;
    }
    c->text = &c->ch;
    c->length = 1;
    return true;
}

// Puts the converted text out within the directive's width: padded on the
// right for '-', with zeros after the sign for '0' and a number, else on the
// left with blanks.
void PutPadded(Output *out, const Directive &d, const Converted &c)
{
    int fill = d.width - int(c.length) - (c.negative ? 1 : 0);
    if (fill < 0)
        fill = 0;
    if (d.left) {
        if (c.negative)
            out->Put('-');
        out->Put(c.text, c.length);
        out->Pad(' ', fill);
    } else if (d.zero && c.numeric) {
        if (c.negative)
            out->Put('-');
        out->Pad('0', fill);
        out->Put(c.text, c.length);
    } else {
        out->Pad(' ', fill);
        if (c.negative)
            out->Put('-');
        out->Put(c.text, c.length);
    }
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
        Directive d;
        p = ReadDirective(p, &d);
        // A directive this function does not know goes out as written, and
        // no argument is taken.
        Converted c;
        if (Convert(d, &args, &c)) {
            PutPadded(&out, d, c);
        } else if (d.conversion == '\0') {
            out.Put(directive, size_t(p - directive));
            continue;
        } else {
            out.Put(directive, size_t(p + 1 - directive));
        }
        ++p;
    }

    va_end(args);
    return out.Finish();
}
