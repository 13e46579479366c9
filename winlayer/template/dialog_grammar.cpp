// The grammar of the dialogs of a resource script: DIALOG with its
// statements and CONTROL lines, over the tokens of rc_lexer.h, with
// rc_preprocessor.h carrying out the preprocessor lines on the way.
#include "dialog_template.h"

#include <cstdint>

#include "rc_lexer.h"
#include "rc_preprocessor.h"

namespace layer {

namespace {

using namespace layer::rc;

class Parser {
public:
    explicit Parser(const std::map<std::string, std::string> &headers) : preprocessor_(headers) {}

    // Reads every dialog of the script, in script order; a second dialog
    // with the same id is an error. endLine gets the line the script ends on.
    bool ParseAll(std::string_view script, std::vector<DialogTemplate> *dialogs, int *endLine)
    {
        Lexer lexer(script, "line ");
        lexer_ = &lexer;
        if (!Advance())
            return false;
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
            dialogs->push_back(std::move(dialog));
        }
        *endLine = tok_.line;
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
            if (!preprocessor_.Directive(tok_, lexer_->Where()))
                return Fail(preprocessor_.error);
        }
    }

    bool IsWord(const char *word) const { return tok_.kind == Token::Name && tok_.text == word; }

    bool Expect(Token::Kind kind, const char *what)
    {
        if (tok_.kind != kind)
            return Expected(what);
        return Advance();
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
                if (!preprocessor_.LookUp(tok_.text, &term))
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
        std::map<std::string, int> seen; // statement -> its line
        return Advance() && Rectangle(&d->x, &d->y, &d->cx, &d->cy) && Statements(d, &seen) &&
               StatementsAgree(*d, seen) && Controls(d);
    }

    // The statements up to BEGIN, each at most once; seen gets the line of
    // each.
    bool Statements(DialogTemplate *d, std::map<std::string, int> *seen)
    {
        while (!IsWord("BEGIN")) {
            const Token statement = tok_;
            if (!(IsWord("STYLE") || IsWord("EXSTYLE") || IsWord("CAPTION") || IsWord("FONT")))
                return Expected("STYLE, EXSTYLE, CAPTION, FONT or BEGIN");
            if (!seen->emplace(statement.text, statement.line).second)
                return Fail(ErrorAt(lexer_->Where(), statement.line) + "second " + statement.text +
                            " statement for dialog " + std::to_string(d->id));
            if (!Advance() || !Statement(statement.text, d))
                return false;
        }
        return true;
    }

    // What follows the statement's name.
    bool Statement(const std::string &name, DialogTemplate *d)
    {
        if (name == "STYLE")
            return Expression("the dialog style", &d->style);
        if (name == "EXSTYLE")
            return Expression("the dialog's extended style", &d->exStyle);
        if (name == "CAPTION")
            return Text("the caption in quotes", &d->caption);
        return Integer("the font size", 1, 32767, &d->fontPoints) && Comma("the font size") &&
               Text("the font name in quotes", &d->fontName);
    }

    // The Windows resource compiler supplies a style when none is given and
    // sets DS_SETFONT for a FONT statement; here both must be written out, so
    // the two builds agree on every bit.
    bool StatementsAgree(const DialogTemplate &d, const std::map<std::string, int> &seen)
    {
        const std::string dialogName = "dialog " + std::to_string(d.id);
        if (!seen.count("STYLE"))
            return Fail(ErrorAt(lexer_->Where(), tok_.line) + dialogName + " has no STYLE statement before " +
                        Describe(tok_));
        const bool setFont = (d.style & DS_SETFONT) != 0;
        if (seen.count("FONT") && !setFont)
            return Fail(ErrorAt(lexer_->Where(), seen.at("FONT")) + "FONT of " + dialogName +
                        " without DS_SETFONT in its STYLE");
        if (!seen.count("FONT") && setFont)
            return Fail(ErrorAt(lexer_->Where(), seen.at("STYLE")) + "STYLE of " + dialogName +
                        " has DS_SETFONT but there is no FONT statement");
        return true;
    }

    // BEGIN, the CONTROL lines, END.
    bool Controls(DialogTemplate *d)
    {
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

    Preprocessor preprocessor_;
    Lexer *lexer_ = nullptr;
    Token tok_;
};

} // namespace

bool ParseDialogTemplate(std::string_view script, const std::map<std::string, std::string> &headers, int dialogId,
                         DialogTemplate *out, std::string *error)
{
    Parser parser(headers);
    std::vector<DialogTemplate> dialogs;
    int endLine = 0;
    if (!parser.ParseAll(script, &dialogs, &endLine)) {
        *error = parser.error;
        return false;
    }
    for (DialogTemplate &dialog : dialogs) {
        if (dialog.id == dialogId) {
            *out = std::move(dialog);
            return true;
        }
    }
    *error = rc::ErrorAt("line ", endLine) + "end of file without a dialog " + std::to_string(dialogId);
    return false;
}

bool DialogIdsInScript(std::string_view script, const std::map<std::string, std::string> &headers,
                       std::vector<int> *ids, std::string *error)
{
    Parser parser(headers);
    std::vector<DialogTemplate> dialogs;
    int endLine = 0;
    if (!parser.ParseAll(script, &dialogs, &endLine)) {
        *error = parser.error;
        return false;
    }
    ids->clear();
    for (const DialogTemplate &dialog : dialogs)
        ids->push_back(dialog.id);
    return true;
}

} // namespace layer
