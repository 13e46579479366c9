// The bytes of an ENG file made from the table, for output that is no file.
#pragma once

#include <string>

// Sets *image to the bytes SaveEngFile would write for the EntryTable: the
// offset table, then every text with its zero. False, with *image empty,
// when an entry would begin past offset FFFF or the file would reach 4 GiB.
bool PackedImage(std::string *image);
