// The preprocessor lines of a resource script: #include of a given header or
// of <windows.h>, and #define of a name's number.
#include "rc_preprocessor.h"

#include <cstdint>
#include <vector>

namespace layer::rc {

namespace {

// Names a script may use without a header: the style constants and dialog
// answers of win_types.h, which stands in for <windows.h>.
// clang-format off
#define KNOWN_NAME(name) {#name, DWORD(name)}
// clang-format on
constexpr struct {
    const char *name;
    DWORD value;
} kKnownNames[] = {
    KNOWN_NAME(WS_POPUP),
    KNOWN_NAME(WS_CHILD),
    KNOWN_NAME(WS_VISIBLE),
    KNOWN_NAME(WS_DISABLED),
    KNOWN_NAME(WS_CAPTION),
    KNOWN_NAME(WS_BORDER),
    KNOWN_NAME(WS_VSCROLL),
    KNOWN_NAME(WS_SYSMENU),
    KNOWN_NAME(WS_GROUP),
    KNOWN_NAME(WS_TABSTOP),
    KNOWN_NAME(DS_SETFONT),
    KNOWN_NAME(DS_MODALFRAME),
    KNOWN_NAME(DS_CENTER),
    KNOWN_NAME(SS_LEFT),
    KNOWN_NAME(BS_PUSHBUTTON),
    KNOWN_NAME(BS_DEFPUSHBUTTON),
    KNOWN_NAME(ES_LEFT),
    KNOWN_NAME(ES_AUTOHSCROLL),
    KNOWN_NAME(LBS_NOTIFY),
    KNOWN_NAME(LBS_SORT),
    KNOWN_NAME(LBS_NOINTEGRALHEIGHT),
    KNOWN_NAME(IDOK),
    KNOWN_NAME(IDCANCEL),
};
#undef KNOWN_NAME

} // namespace

// One preprocessor line, split into tokens with the same lexer as the script,
// and the ways the messages about it name it.
struct Preprocessor::Line {
    std::string place; // where it stands, e.g. "line 4" or "name.h line 4"
    std::string at;    // the start of an error message about it
    std::string shown; // the line as written, in quotes
    std::vector<Token> words;

    // Whether word k is of that kind, and with that text when one is given.
    bool Is(size_t k, Token::Kind kind, const char *text = nullptr) const
    {
        return k < words.size() && words[k].kind == kind && (text == nullptr || words[k].text == text);
    }
};

bool Preprocessor::Fail(std::string message)
{
    error = std::move(message);
    return false;
}

bool Preprocessor::Directive(const Token &t, const std::string &where)
{
    Line line{where + std::to_string(t.line), ErrorAt(where, t.line), "'#" + t.text + "'", {}};
    Lexer lexer(t.text, where, t.line);
    for (;;) {
        Token word;
        if (!lexer.Next(&word, &error))
            return false;
        if (word.kind == Token::End)
            break;
        line.words.push_back(std::move(word));
    }
    const std::string directive = line.Is(0, Token::Name) ? line.words[0].text : std::string();
    if (directive == "pragma" || directive == "ifndef" || directive == "ifdef" || directive == "endif")
        return true;
    if (directive == "include")
        return IncludeLine(line);
    if (directive == "define")
        return DefineLine(line);
    return Fail(line.at + "unsupported preprocessor line " + line.shown);
}

// #include "name", or #include <name>, which kKnownNames stands in for.
bool Preprocessor::IncludeLine(const Line &line)
{
    if (line.words.size() == 2 && line.Is(1, Token::String))
        return Include(line.words[1].text, line.at, line.shown);
    if (line.Is(1, Token::Other, "<") && line.Is(line.words.size() - 1, Token::Other, ">"))
        return true;
    return Fail(line.at + "expected <name> or \"name\" alone after #include, found " + line.shown);
}

// #define NAME alone (an include guard), or with a number, a -number, or
// either in parentheses.
bool Preprocessor::DefineLine(const Line &line)
{
    if (!line.Is(1, Token::Name))
        return Fail(line.at + "expected a name after #define, found " + line.shown);
    const std::string &name = line.words[1].text;
    if (line.words.size() == 2)
        return true;
    size_t k = 2;
    const bool paren = line.Is(k, Token::Other, "(");
    k += paren;
    const bool negative = line.Is(k, Token::Minus);
    k += negative;
    if (!line.Is(k, Token::Number))
        return Fail(line.at + "the value of " + name + " is not a number in " + line.shown);
    const uint32_t value = line.words[k++].number;
    if (paren && !line.Is(k++, Token::Other, ")"))
        return Fail(line.at + "expected ')' in " + line.shown);
    if (k != line.words.size())
        return Fail(line.at + "the value of " + name + " is not a number in " + line.shown);
    return Define(name, negative ? 0u - value : value, line.place, line.shown);
}

// Reads a header once, however often it is included; it may hold only
// preprocessor lines.
bool Preprocessor::Include(const std::string &name, const std::string &at, const std::string &shown)
{
    if (!included_.insert(name).second)
        return true;
    auto it = headers_.find(name);
    if (it == headers_.end())
        return Fail(at + "no header \"" + name + "\" for " + shown);
    Lexer lexer(it->second, name + " line ");
    Token t;
    for (;;) {
        if (!lexer.Next(&t, &error))
            return false;
        if (t.kind == Token::End)
            return true;
        if (t.kind != Token::Directive)
            return Fail(ErrorAt(lexer.Where(), t.line) + "a header may hold only preprocessor lines, found " +
                        Describe(t));
        if (!Directive(t, lexer.Where()))
            return false;
    }
}

// A name may be defined again with the same value; a name of win_types.h
// only with its own.
bool Preprocessor::Define(const std::string &name, DWORD value, const std::string &place, const std::string &shown)
{
    for (const auto &known : kKnownNames)
        if (name == known.name && value != known.value)
            return Fail(place + ": " + shown + " gives " + name + " a value other than its own");
    auto [it, added] = names_.emplace(name, Definition{value, place});
    if (!added && it->second.value != value)
        return Fail(place + ": " + shown + " redefines " + name + " (first defined at " + it->second.where + ")");
    return true;
}

bool Preprocessor::LookUp(const std::string &name, DWORD *value) const
{
    auto it = names_.find(name);
    if (it != names_.end()) {
        *value = it->second.value;
        return true;
    }
    for (const auto &known : kKnownNames)
        if (name == known.name) {
            *value = known.value;
            return true;
        }
    return false;
}

} // namespace layer::rc
