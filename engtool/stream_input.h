// Input that comes as a stream (stdin, a pipe, a device) rather than as a
// file the reader opens: read whole, up to a limit, then taken as the reader
// takes a file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The most bytes engtool reads from a stream or takes as a text or PO file:
// far above anything that can become an ENG file (at most 64 KiB of text,
// under 0.5 MiB as dump lines or PO messages), so only a runaway input meets it.
constexpr size_t kInputLimit = 64u * 1024 * 1024;

enum class StreamRead {
    Read,
    Failed,
    TooLarge // more than the limit came; *bytes holds the first `limit`
};

// Reads in to its end, or until more than limit bytes have come.
StreamRead ReadStream(FILE *in, size_t limit, std::string *bytes);

// "more than 64 MiB": the limit as messages give it.
std::string LimitText(size_t limit);

// Empties the EntryTable and fills it from an ENG file's bytes, as the
// reader takes a file of those bytes. False, with the table empty, when the
// reader would refuse them.
bool LoadEngBytes(const std::string &bytes);
