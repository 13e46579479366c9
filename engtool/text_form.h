// The text form of an ENG table: one line per entry, the ID with at least
// four digits, a tab, and the text in UTF-8 with \t, \n, \r and \\ escaped
// and the other control bytes and the five unassigned bytes as \xNN; a space
// or no-break space that ends the text is \x20 or \xA0. The form is
// lossless: ParseDump of DumpTable gives the same entries back, and what
// editors do to text files (trimming trailing white space, a byte order
// mark, CRLF line ends) changes nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Appends the lines of every entry of the EntryTable to out.
void DumpTable(std::string &out);

// Appends one text as a dump line writes it, without the ID and line feed.
void DumpText(std::string_view text, std::string &out);

// Appends any bytes, zero included (as \x00), in the same escaped form:
// a line after each zero byte and after every 64 bytes without one, so that
// a diff of two such listings shows where they differ.
void DumpBytes(std::string_view bytes, std::string &out);

struct ParseError {
    size_t line = 0;   // 1-based
    size_t column = 0; // 1-based, in characters; 0 when the whole line is meant
    std::string message;
};

// Empties the EntryTable and fills it from the text form. IDs must run 0, 1,
// 2, ...; a bare ID is an empty entry; blank lines may end the text; a UTF-8 byte order mark at the start
// is skipped and a carriage return before a line feed ends the line. Escapes
// are \t, \n, \r, \\ and \xNN (01-FF); every other character must be one
// of Windows-1252 and no control character. On false, *error
// names the first fault and the table is empty. The last line may lack its
// line feed.
bool ParseDump(std::string_view text, ParseError *error);

// A line whose text held look-alikes that a fold replaced.
struct FoldedLine {
    size_t line; // 1-based
    size_t entry;
    std::string list; // cp1252::FoldedList of them
};

// The same; blank lines at the end are taken as the end of the text. With
// folds given, a look-alike outside Windows-1252 (cp1252::LookAlikes) is
// taken as its nearest character there, and each line that had one is
// appended to *folds; without, it is refused as any character outside.
bool ParseDump(std::string_view text, ParseError *error, std::vector<FoldedLine> *folds);

// The same, telling onError of every faulty line (one fault each, in line
// order) rather than the first only. A line with a wrong ID is taken as that
// entry's for the lines after it, so one missing or repeated line is one
// fault.
bool ParseDump(std::string_view text, const std::function<void(const ParseError &)> &onError,
               std::vector<FoldedLine> *folds);
