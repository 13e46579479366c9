// How an ENG file's bytes differ from the packed form the editor writes:
// the offset table, then every text with its zero, in entry order, nothing
// between or after; and which entries still hold a merge's conflict markers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CheckReport {
    bool readable = true; // the reader takes it; otherwise findings says why
    bool packed = false;  // exactly as the editor writes it, and no entry holds conflict markers
    size_t entries = 0;
    std::vector<std::string> findings; // one line each
};

CheckReport CheckImage(const unsigned char *image, size_t size);
