// An entry's text in a PO string: UTF-8, with the byte 04 (EOT) as its
// control picture, U+2404, since gettext keeps that byte for itself as the
// separator of msgctxt and msgid. No entry can otherwise hold that character.
#pragma once

#include <string>

// An entry's text as a PO string's contents.
std::string PoText(const char *entry);

// A PO string's contents with U+2404 back as the byte 04, still in UTF-8.
std::string EntryUtf8(const char *po);

// A PO string's contents as an entry's bytes; false when Windows-1252
// cannot hold one of its characters.
bool EntryText(const char *po, std::string *bytes);
