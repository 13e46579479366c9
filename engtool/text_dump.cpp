// Writing the text form: each entry of the EntryTable as a line of its ID,
// a tab and its text, each byte as itself in UTF-8 or as an escape.
#include "text_form.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codepage.h"
#include "entry_id.h"
#include "entry_table.h"
#include "text_escapes.h"

namespace {

using textform::kHex;
using textform::LetterOf;

// What each byte becomes in a dump line: an escape or its UTF-8 form.
struct Form {
    unsigned char length = 0;
    char bytes[4] = {};
};

bool MustBeHex(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F || layer::IsUnassignedAnsi(byte);
}

std::array<Form, 256> MakeForms()
{
    std::array<Form, 256> forms{};
    for (unsigned byte = 1; byte < 256; ++byte) {
        Form &form = forms[byte];
        std::string text;
        if (char letter = LetterOf(static_cast<long>(byte)))
            text = {'\\', letter};
        else if (MustBeHex(static_cast<unsigned char>(byte)))
            text = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        else
            layer::AppendUtf8(text, layer::CodePointOfAnsi(static_cast<unsigned char>(byte)));
        form.length = static_cast<unsigned char>(text.size());
        memcpy(form.bytes, text.data(), text.size());
    }
    return forms;
}

const std::array<Form, 256> &Forms()
{
    static const std::array<Form, 256> forms = MakeForms();
    return forms;
}

// Bytes that editors take for trailing white space: the space, and the
// no-break space (A0), which some count as white space too. The tab is
// always escaped.
bool IsTrimmed(unsigned char byte)
{
    return byte == ' ' || byte == 0xA0;
}

// Writes \xNN for the byte at w; gives the end.
char *WriteHex(char *w, unsigned char byte)
{
    const char escape[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    memcpy(w, escape, sizeof escape);
    return w + sizeof escape;
}

} // namespace

void DumpTable(std::string &out)
{
    const std::array<Form, 256> &forms = Forms();
    const size_t kMostPerByte = sizeof(Form::bytes);
    size_t n = EntryTable::Count();
    // Each line is written in place, every form copied as four bytes; room
    // for the longest line is made before it.
    size_t used = out.size();
    for (size_t k = 0; k < n; ++k) {
        const unsigned char *text = reinterpret_cast<const unsigned char *>(EntryTable::At(k));
        size_t most = IdLength(k) + 2 + kMostPerByte * (strlen(reinterpret_cast<const char *>(text)) + 1);
        if (out.size() - used < most)
            out.resize(std::max(2 * out.size(), used + most));
        char *w = out.data() + used;
        w = WriteId(w, k);
        *w++ = '\t';
        const unsigned char *p = text;
        for (; *p != 0; ++p) {
            memcpy(w, forms[*p].bytes, kMostPerByte);
            w += forms[*p].length;
        }
        // A space at the end of the text is escaped, so that an editor that
        // trims trailing white space cannot take it away.
        if (p != text && IsTrimmed(p[-1])) {
            w -= forms[p[-1]].length;
            w = WriteHex(w, p[-1]);
        }
        *w++ = '\n';
        used = static_cast<size_t>(w - out.data());
    }
    out.resize(used);
}

void DumpText(std::string_view text, std::string &out)
{
    const std::array<Form, 256> &forms = Forms();
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (i + 1 == text.size() && IsTrimmed(byte)) {
            char hex[4];
            out.append(hex, static_cast<size_t>(WriteHex(hex, byte) - hex));
        } else {
            out.append(forms[byte].bytes, forms[byte].length);
        }
    }
}

void DumpBytes(std::string_view bytes, std::string &out)
{
    const std::array<Form, 256> &forms = Forms();
    const size_t kMostPerLine = 64;
    size_t onLine = 0;
    for (char c : bytes) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0)
            out += "\\x00";
        else
            out.append(forms[byte].bytes, forms[byte].length);
        if (byte == 0 || ++onLine == kMostPerLine) {
            out += '\n';
            onLine = 0;
        }
    }
    if (onLine > 0)
        out += '\n';
}
