// The lexer of resource scripts and their headers, for the dialog grammar
// (dialog_grammar.cpp) and the preprocessor lines (rc_preprocessor.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace layer::rc {

struct Token {
    enum Kind { End, Name, Number, String, Comma, Pipe, Minus, Directive, Other };
    Kind kind = End;
    std::string text; // as written; for a string, its value; for a directive, the line after '#'
    uint32_t number = 0;
    int line = 0;
};

// A token as a message names it.
std::string Describe(const Token &t);

// The start of every error message: where, the line number, a colon.
std::string ErrorAt(const std::string &where, int line);

// Splits script or header text into tokens. Comments are dropped; a line
// whose first character other than blanks is '#' comes back whole as one
// Directive token.
class Lexer {
public:
    // firstLine: the number of the text's first line in its file.
    Lexer(std::string_view text, std::string where, int firstLine = 1)
        : text_(text), where_(std::move(where)), line_(firstLine)
    {}

    const std::string &Where() const { return where_; }

    // The next token into t; false, with error naming the line, when the
    // text does not split.
    bool Next(Token *t, std::string *error);

private:
    bool SkipBlanksAndComments(std::string *error);
    // A string in double quotes: "" stands for one quote, and \n \t \r \\ \"
    // are the only escapes. A string ends on its line.
    bool ReadString(Token *t, std::string *error);

    std::string_view text_;
    std::string where_; // "line " or "name.h line ", for messages
    size_t pos_ = 0;
    int line_;
    bool lineStart_ = true;
};

} // namespace layer::rc
