// The lexer of resource scripts and headers: names, numbers, strings with
// their escapes, punctuation, and preprocessor lines whole.
#include "rc_lexer.h"

#include "codepage.h"

namespace layer::rc {

namespace {

// Only ASCII letters and '_' start a name, so an 8-bit byte from ANSI text is never part of a name
// and comes back as an Other token.
bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// '\n' is left out because SkipBlanksAndComments handles it on its own, counting the line and
// marking the start of a new one.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The character that a backslash and e stand for in a string, or '\0' when
// e makes no escape.
char Unescaped(char e)
{
    // Any other character maps to '\0', which ReadString treats as an error, so "\0" or "\x41" in
    // a script is rejected.
    switch (e) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case '\\':
    case '"':
        return e;
    default:
        return '\0';
    }
}

// Reads a decimal or 0x-hex number with an optional L suffix at `*at` and
// moves `*at` past it. Returns false when the digits are malformed or the
// value needs more than 32 bits; `*at` then points past the offending
// characters.
bool ReadNumber(std::string_view s, size_t *at, uint32_t *value)
{
    // Works on a 64-bit value so it can notice a number that does not fit in 32 bits; a leading 0
    // is read as decimal, so "010" gives 10.
    size_t pos = *at;
    uint64_t v = 0;
    bool ok = true;
    if (pos + 1 < s.size() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
        pos += 2;
        size_t first = pos;
        for (; pos < s.size() && layer::HexDigitValue(s[pos]) >= 0; ++pos) {
            v = v * 16 + uint64_t(layer::HexDigitValue(s[pos]));
            // Once ok is false it stays false, so a value that later wraps in v is still rejected.
            ok = ok && v <= 0xFFFFFFFFu;
        }
        // A bare "0x" with no hex digits after it fails here.
        ok = ok && pos > first;
    } else {
        for (; pos < s.size() && IsDigit(s[pos]); ++pos) {
            v = v * 10 + uint64_t(s[pos] - '0');
            ok = ok && v <= 0xFFFFFFFFu;
        }
    }
    // The suffix is dropped, so "10L" gives 10.
    if (pos < s.size() && (s[pos] == 'L' || s[pos] == 'l'))
        ++pos;
    // The whole run of letters and digits is taken, so "12px" fails as one unit and the message
    // can quote '12px'.
    if (pos < s.size() && IsNameChar(s[pos])) {
        ok = false;
        while (pos < s.size() && IsNameChar(s[pos]))
            ++pos;
    }
    *at = pos;
    *value = uint32_t(v);
    return ok;
}

} // namespace

std::string ErrorAt(const std::string &where, int line)
{
    return where + std::to_string(line) + ": ";
}

std::string Describe(const Token &t)
{
    switch (t.kind) {
    case Token::End:
        return "end of file";
    case Token::String:
        // Strings longer than 24 bytes are cut to 24, followed by "...".
        return "\"" + (t.text.size() > 24 ? t.text.substr(0, 24) + "..." : t.text) + "\"";
    case Token::Directive:
        return "'#" + t.text + "'";
    default:
        return "'" + t.text + "'";
    }
}

bool Lexer::Next(Token *t, std::string *error)
{
    if (!SkipBlanksAndComments(error))
        return false;
    *t = Token();
    t->line = line_;
    if (pos_ >= text_.size()) {
        if (pos_ > 0 && text_[pos_ - 1] == '\n')
            --t->line; // the end of file belongs to the last line
        return true;
    }
    const char c = text_[pos_];
    // lineStart_ is true only until the first other token on the line, so a '#' later in the line
    // lexes as Other. The directive stops before its '\n' so that the next skip counts the line.
    if (c == '#' && lineStart_) {
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        t->kind = Token::Directive;
        t->text = std::string(text_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = end;
        return true;
    }
    lineStart_ = false;
    if (IsNameStart(c)) {
        size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_]))
            ++pos_;
        t->kind = Token::Name;
        t->text = std::string(text_.substr(start, pos_ - start));
        return true;
    }
    if (IsDigit(c)) {
        size_t start = pos_;
        // The token text is filled even when the number is malformed, so the error message can
        // quote the offending characters.
        bool ok = ReadNumber(text_, &pos_, &t->number);
        t->kind = Token::Number;
        t->text = std::string(text_.substr(start, pos_ - start));
        if (!ok) {
            *error = ErrorAt(Where(), line_) + "malformed number '" + t->text + "'";
            return false;
        }
        return true;
    }
    if (c == '"')
        return ReadString(t, error);
    // Any other single character becomes a token; the grammar rejects Other with an "expected"
    // message.
    t->text = std::string(1, c);
    t->kind = c == ',' ? Token::Comma : c == '|' ? Token::Pipe : c == '-' ? Token::Minus : Token::Other;
    ++pos_;
    return true;
}

bool Lexer::SkipBlanksAndComments(std::string *error)
{
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
            lineStart_ = true;
        } else if (IsBlank(c)) {
            ++pos_;
        } else if (text_.substr(pos_, 2) == "//") {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
        } else if (text_.substr(pos_, 2) == "/*") {
            // The error names the line where the comment opened; newlines inside the comment are
            // counted so later tokens keep correct line numbers.
            const int startLine = line_;
            size_t end = text_.find("*/", pos_ + 2);
            if (end == std::string_view::npos) {
                *error = ErrorAt(Where(), startLine) + "unterminated comment '/*'";
                return false;
            }
            for (size_t i = pos_; i < end; ++i)
                line_ += text_[i] == '\n';
            pos_ = end + 2;
        } else {
            break;
        }
    }
    return true;
}

bool Lexer::ReadString(Token *t, std::string *error)
{
    t->kind = Token::String;
    ++pos_;
    for (;;) {
        // A string cannot run past the end of its line, and the message quotes what was read so
        // far.
        if (pos_ >= text_.size() || text_[pos_] == '\n') {
            *error = ErrorAt(Where(), t->line) + "unterminated string \"" +
                     (t->text.size() > 24 ? t->text.substr(0, 24) + "..." : t->text) + "\"";
            return false;
        }
        const char c = text_[pos_++];
        if (c == '"') {
            // A doubled quote adds one quote to the text, so "say ""hi""" becomes: say "hi".
            if (pos_ < text_.size() && text_[pos_] == '"') {
                t->text.push_back('"');
                ++pos_;
                continue;
            }
            return true;
        }
        if (c != '\\') {
            t->text.push_back(c);
            continue;
        }
        // A backslash at the very end of the text reads as '\0' and fails as an unknown escape, as
        // does a backslash before a newline.
        const char e = pos_ < text_.size() ? text_[pos_] : '\0';
        const char unescaped = Unescaped(e);
        if (unescaped == '\0') {
            *error = ErrorAt(Where(), t->line) + "unknown escape '\\" +
                     (e == '\n' || e == '\0' ? std::string() : std::string(1, e)) + "' in a string";
            return false;
        }
        t->text.push_back(unescaped);
        ++pos_;
    }
}

} // namespace layer::rc
