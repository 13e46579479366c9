// The script and its header as embedded at build time by embed_template.cmake.
// Each array ends in a zero byte that the size does not count.
#pragma once

#include <cstddef>

namespace layer {

extern const unsigned char EmbeddedScript[];
extern const size_t EmbeddedScriptSize;
extern const char EmbeddedHeaderName[];
extern const unsigned char EmbeddedHeader[];
extern const size_t EmbeddedHeaderSize;

} // namespace layer
