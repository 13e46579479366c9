#include "dialog_template.h"

#include <cstdint>
#include <set>

#include "rc_lexer.h"

namespace layer {

namespace {

using namespace layer::rc;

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

struct Definition {
    DWORD value;
    std::string where; // for messages about a conflicting definition
};

class Parser {
public:
    explicit Parser(const std::map<std::string, std::string> &headers) : headers_(headers) {}

    bool Parse(std::string_view script, int dialogId, DialogTemplate *out)
    {
        Lexer lexer(script, "line ");
        lexer_ = &lexer;
        if (!Advance())
            return false;
        bool found = false;
        std::map<int, int> dialogLines; // dialog id -> line of its definition
        while (tok_.kind != Token::End) {
            const int line = tok_.line;
            DialogTemplate dialog;
            if (!Dialog(&dialog))
                return false;
            auto [it, added] = dialogLines.emplace(dialog.id, line);
            if (!added)
                return Fail(ErrorAt("line ", line) + "second definition of dialog " + std::to_string(dialog.id) +
                            " (first on line " + std::to_string(it->second) + ")");
            if (dialog.id == dialogId) {
                *out = std::move(dialog);
                found = true;
            }
        }
        if (!found)
            return Fail(ErrorAt("line ", tok_.line) + "end of file without a dialog " + std::to_string(dialogId));
        return true;
    }

    std::string error;

private:
    bool Fail(std::string message)
    {
        error = std::move(message);
        return false;
    }

    // An error at the current token, which the message names.
    bool Expected(const std::string &what)
    {
        return Fail(ErrorAt(lexer_->Where(), tok_.line) + "expected " + what + ", found " + Describe(tok_));
    }

    // Moves to the next token, carrying out preprocessor lines on the way.
    bool Advance()
    {
        for (;;) {
            if (!lexer_->Next(&tok_, &error))
                return false;
            if (tok_.kind != Token::Directive)
                return true;
            if (!DoDirective(tok_, lexer_->Where()))
                return false;
        }
    }

    bool IsWord(const char *word) const { return tok_.kind == Token::Name && tok_.text == word; }

    bool Expect(Token::Kind kind, const char *what)
    {
        if (tok_.kind != kind)
            return Expected(what);
        return Advance();
    }

    // #include, #define NAME number, and lines that change nothing here
    // (#pragma, include guards). Anything else is an error. The line is read
    // with the same lexer as the script.
    bool DoDirective(const Token &t, const std::string &where)
    {
        const std::string place = where + std::to_string(t.line);
        const std::string at = ErrorAt(where, t.line);
        const std::string shown = "'#" + t.text + "'";
        std::vector<Token> words;
        Lexer lexer(t.text, where, t.line);
        for (;;) {
            Token word;
            if (!lexer.Next(&word, &error))
                return false;
            if (word.kind == Token::End)
                break;
            words.push_back(std::move(word));
        }
        auto is = [&](size_t k, Token::Kind kind, const char *text = nullptr) {
            return k < words.size() && words[k].kind == kind && (text == nullptr || words[k].text == text);
        };

        const std::string directive = is(0, Token::Name) ? words[0].text : std::string();
        if (directive == "pragma" || directive == "ifndef" || directive == "ifdef" || directive == "endif")
            return true;
        if (directive == "include") {
            if (words.size() == 2 && is(1, Token::String))
                return Include(words[1].text, at, shown);
            if (is(1, Token::Other, "<") && is(words.size() - 1, Token::Other, ">"))
                return true; // the system headers are stood in for by kKnownNames
            return Fail(at + "expected <name> or \"name\" alone after #include, found " + shown);
        }
        if (directive == "define") {
            if (!is(1, Token::Name))
                return Fail(at + "expected a name after #define, found " + shown);
            const std::string &name = words[1].text;
            if (words.size() == 2)
                return true; // an include guard
            // NAME number, NAME -number, and either in parentheses
            size_t k = 2;
            const bool paren = is(k, Token::Other, "(");
            k += paren;
            const bool negative = is(k, Token::Minus);
            k += negative;
            if (!is(k, Token::Number))
                return Fail(at + "the value of " + name + " is not a number in " + shown);
            const uint32_t value = words[k++].number;
            if (paren && !is(k++, Token::Other, ")"))
                return Fail(at + "expected ')' in " + shown);
            if (k != words.size())
                return Fail(at + "the value of " + name + " is not a number in " + shown);
            return Define(name, negative ? 0u - value : value, place, shown);
        }
        return Fail(at + "unsupported preprocessor line " + shown);
    }

    bool Include(const std::string &name, const std::string &at, const std::string &shown)
    {
        if (!included_.insert(name).second)
            return true; // each header is read once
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
            if (!DoDirective(t, lexer.Where()))
                return false;
        }
    }

    bool Define(const std::string &name, DWORD value, const std::string &place, const std::string &shown)
    {
        for (const auto &known : kKnownNames)
            if (name == known.name && value != known.value)
                return Fail(place + ": " + shown + " gives " + name + " a value other than its own");
        auto [it, added] = names_.emplace(name, Definition{value, place});
        if (!added && it->second.value != value)
            return Fail(place + ": " + shown + " redefines " + name + " (first defined at " + it->second.where + ")");
        return true;
    }

    bool LookUp(const std::string &name, DWORD *value) const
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

    // A number, -number or name, or several joined by '|'.
    bool Expression(const char *what, DWORD *value)
    {
        *value = 0;
        for (;;) {
            DWORD term;
            if (tok_.kind == Token::Minus) {
                if (!Advance())
                    return false;
                if (tok_.kind != Token::Number)
                    return Expected(std::string("a number after '-' in ") + what);
                term = 0u - tok_.number;
            } else if (tok_.kind == Token::Number) {
                term = tok_.number;
            } else if (tok_.kind == Token::Name) {
                if (!LookUp(tok_.text, &term))
                    return Fail(ErrorAt(lexer_->Where(), tok_.line) + "unknown name '" + tok_.text + "' in " + what);
            } else {
                return Expected(what);
            }
            *value |= term;
            if (!Advance())
                return false;
            if (tok_.kind != Token::Pipe)
                return true;
            if (!Advance())
                return false;
        }
    }

    // An expression whose value, read as a signed 32-bit number, lies in
    // [low, high].
    bool Integer(const char *what, int low, int high, int *value)
    {
        const Token start = tok_;
        DWORD raw;
        if (!Expression(what, &raw))
            return false;
        *value = int(int32_t(raw));
        if (*value < low || *value > high)
            return Fail(ErrorAt(lexer_->Where(), start.line) + what + " " + std::to_string(*value) +
                        " is out of range, at " + Describe(start));
        return true;
    }

    bool Text(const char *what, std::string *text)
    {
        if (tok_.kind != Token::String)
            return Expected(what);
        *text = tok_.text;
        return Advance();
    }

    bool Comma(const char *after) { return Expect(Token::Comma, (std::string("',' after ") + after).c_str()); }

    // x, y, cx, cy in dialog units.
    bool Rectangle(int *x, int *y, int *cx, int *cy)
    {
        return Integer("the x position", -32768, 32767, x) && Comma("the x position") &&
               Integer("the y position", -32768, 32767, y) && Comma("the y position") &&
               Integer("the width", 0, 32767, cx) && Comma("the width") && Integer("the height", 0, 32767, cy);
    }

    // NAME DIALOG x, y, cx, cy  [STYLE|EXSTYLE|CAPTION|FONT ...]  BEGIN controls END
    bool Dialog(DialogTemplate *d)
    {
        if (!Integer("the dialog id", 1, 65535, &d->id))
            return false;
        if (!IsWord("DIALOG"))
            return Expected("DIALOG (the only resource read here)");
        if (!Advance() || !Rectangle(&d->x, &d->y, &d->cx, &d->cy))
            return false;

        std::map<std::string, int> seen; // statement -> its line
        while (!IsWord("BEGIN")) {
            const Token statement = tok_;
            if (!(IsWord("STYLE") || IsWord("EXSTYLE") || IsWord("CAPTION") || IsWord("FONT")))
                return Expected("STYLE, EXSTYLE, CAPTION, FONT or BEGIN");
            if (!seen.emplace(statement.text, statement.line).second)
                return Fail(ErrorAt(lexer_->Where(), statement.line) + "second " + statement.text +
                            " statement for dialog " + std::to_string(d->id));
            if (!Advance())
                return false;
            bool ok;
            if (statement.text == "STYLE")
                ok = Expression("the dialog style", &d->style);
            else if (statement.text == "EXSTYLE")
                ok = Expression("the dialog's extended style", &d->exStyle);
            else if (statement.text == "CAPTION")
                ok = Text("the caption in quotes", &d->caption);
            else
                ok = Integer("the font size", 1, 32767, &d->fontPoints) && Comma("the font size") &&
                     Text("the font name in quotes", &d->fontName);
            if (!ok)
                return false;
        }
        // The Windows resource compiler supplies a style when none is given
        // and sets DS_SETFONT for a FONT statement; here both must be written
        // out, so the two builds agree on every bit.
        const std::string dialogName = "dialog " + std::to_string(d->id);
        if (!seen.count("STYLE"))
            return Fail(ErrorAt(lexer_->Where(), tok_.line) + dialogName + " has no STYLE statement before " +
                        Describe(tok_));
        const bool setFont = (d->style & DS_SETFONT) != 0;
        if (seen.count("FONT") && !setFont)
            return Fail(ErrorAt(lexer_->Where(), seen["FONT"]) + "FONT of " + dialogName +
                        " without DS_SETFONT in its STYLE");
        if (!seen.count("FONT") && setFont)
            return Fail(ErrorAt(lexer_->Where(), seen["STYLE"]) + "STYLE of " + dialogName +
                        " has DS_SETFONT but there is no FONT statement");

        const int beginLine = tok_.line;
        if (!Advance())
            return false;
        while (!IsWord("END")) {
            if (tok_.kind == Token::End)
                return Fail(ErrorAt(lexer_->Where(), tok_.line) + "end of file in the BEGIN block of line " +
                            std::to_string(beginLine) + ", expected END");
            if (!IsWord("CONTROL"))
                return Expected("CONTROL or END");
            ControlTemplate c;
            if (!Control(&c))
                return false;
            d->controls.push_back(std::move(c));
        }
        return Advance();
    }

    // CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]
    bool Control(ControlTemplate *c)
    {
        const int line = tok_.line;
        if (!Advance() || !Text("the control text in quotes", &c->text) || !Comma("the control text") ||
            !Integer("the control id", -32768, 65535, &c->id) || !Comma("the control id") ||
            !Text("the class name in quotes", &c->className))
            return false;
        if (c->className.empty())
            return Fail(ErrorAt(lexer_->Where(), line) + "control " + std::to_string(c->id) +
                        " has an empty class name");
        if (!Comma("the class name") || !Expression("the control style", &c->style) || !Comma("the control style") ||
            !Rectangle(&c->x, &c->y, &c->cx, &c->cy))
            return false;
        if (tok_.kind == Token::Comma) {
            if (!Advance() || !Expression("the control's extended style", &c->exStyle))
                return false;
        }
        // The resource compiler adds these two to every CONTROL; they must be
        // written so that this reading holds the same bits.
        if ((c->style & (WS_CHILD | WS_VISIBLE)) != (WS_CHILD | WS_VISIBLE))
            return Fail(ErrorAt(lexer_->Where(), line) + "the style of CONTROL " + std::to_string(c->id) +
                        " must include WS_CHILD | WS_VISIBLE");
        return true;
    }

    const std::map<std::string, std::string> &headers_;
    std::map<std::string, Definition> names_;
    std::set<std::string> included_;
    Lexer *lexer_ = nullptr;
    Token tok_;
};

} // namespace

bool ParseDialogTemplate(std::string_view script, const std::map<std::string, std::string> &headers, int dialogId,
                         DialogTemplate *out, std::string *error)
{
    Parser parser(headers);
    DialogTemplate dialog;
    if (!parser.Parse(script, dialogId, &dialog)) {
        *error = parser.error;
        return false;
    }
    *out = std::move(dialog);
    return true;
}

} // namespace layer
