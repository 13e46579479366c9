// An entry's bytes as a PO string's UTF-8 and back, with the byte 04 as its
// control picture.
#include "po_entry_text.h"

#include "codepage.h"
#include "codepage_1252.h"

namespace {

const char kEot[] = "\x04";
const char kEotPicture[] = "\xE2\x90\x84";

std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

std::string PoText(const char *entry)
{
    std::string utf8 = layer::AnsiToUtf8(entry);
    return utf8.find(kEot) == std::string::npos ? utf8 : Replaced(utf8, kEot, kEotPicture);
}

std::string EntryUtf8(const char *po)
{
    return Replaced(po, kEotPicture, kEot);
}

bool EntryText(const char *po, std::string *bytes)
{
    return cp1252::FromUtf8(EntryUtf8(po), bytes);
}
