// One line's text of the text form decoded into an entry's bytes, and the
// fault the reading of a line reports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codepage_1252.h"
#include "text_form.h"

// Records a fault at a line and column (0: the whole line); gives false.
bool ParseFault(ParseError *error, size_t line, size_t column, std::string message);

// Decodes the text part of one line into bytes; column is that of its first
// character. The bytes are never more than the text's. With folded given,
// look-alikes outside Windows-1252 become their nearest character there and
// are appended to it, positioned in the text's characters.
bool DecodeText(std::string_view text, size_t line, size_t column, std::string &bytes, ParseError *error,
                std::vector<cp1252::Folded> *folded);
