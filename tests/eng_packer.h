// ENG file bytes made from texts, packed after the offset table as the editor
// writes them, built here independently of the writer so that it can check
// it. Serves the tests, the fuzz target and the benchmarks.
#pragma once

#include <optional>
#include <string>

namespace engtest {

// The packed file, or nothing when some offset would not fit in 16 bits.
// Texts is any sequence of strings or string views.
template <typename Texts> std::optional<std::string> PackEng(const Texts &texts)
{
    std::string offsets, body;
    size_t offset = 2 * texts.size();
    for (const auto &text : texts) {
        if (offset > 0xFFFF)
            return std::nullopt;
        offsets += static_cast<char>(offset & 0xFF);
        offsets += static_cast<char>(offset >> 8);
        body += text;
        body += '\0';
        offset += text.size() + 1;
    }
    return offsets + body;
}

} // namespace engtest
