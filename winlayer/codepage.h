// The ANSI code page of the layer: Windows-1252, one-to-one for bytes 01-FF.
// The five bytes that code page leaves unassigned (81, 8D, 8F, 90, 9D) map to
// the C1 code points of the same value, so every byte survives a round trip
// through a toolkit's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace layer {

std::string AnsiToUtf8(std::string_view ansi);

// Characters the code page cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

} // namespace layer
