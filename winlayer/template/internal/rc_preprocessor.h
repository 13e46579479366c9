// The preprocessor lines of resource scripts and their headers, for the
// dialog grammar (dialog_grammar.cpp): `#include "name"` reads a header from
// those given, `#define NAME number` gives a name its value, and the names of
// win_types.h stand in for <windows.h>.
#pragma once

#include <map>
#include <set>
#include <string>

#include "rc_lexer.h"
#include "win_types.h"

namespace layer::rc {

class Preprocessor {
public:
    // headers: the text of each header, by the name its #include uses.
    explicit Preprocessor(const std::map<std::string, std::string> &headers) : headers_(headers) {}

    // Carries out the Directive token t of a text read where `where` says
    // ("line " or "name.h line "): #include, #define NAME number, and lines
    // that change nothing here (#pragma, include guards). Anything else is an
    // error: false, with `error` naming the line.
    bool Directive(const Token &t, const std::string &where);

    // The value of a name a #define gave, or of one of win_types.h's; false
    // for any other name.
    bool LookUp(const std::string &name, DWORD *value) const;

    std::string error;

private:
    struct Line;
    struct Definition {
        DWORD value;
        std::string where; // for messages about a conflicting definition
    };

    bool Fail(std::string message);
    bool IncludeLine(const Line &line);
    bool DefineLine(const Line &line);
    bool Include(const std::string &name, const std::string &at, const std::string &shown);
    bool Define(const std::string &name, DWORD value, const std::string &place, const std::string &shown);

    const std::map<std::string, std::string> &headers_;
    std::map<std::string, Definition> names_;
    std::set<std::string> included_;
};

} // namespace layer::rc
