// Dialog templates read from resource-script text: the same editor.rc that
// the Windows build compiles, embedded in the layer at build time.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace layer {

struct ControlTemplate {
    int id = 0;
    std::string className; // as written in the script, e.g. "Button"
    std::string text;      // escapes resolved; 8-bit as written
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
};

struct DialogTemplate {
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string caption;
    int fontPoints = 0;
    std::string fontName;
    std::vector<ControlTemplate> controls; // template order
};

// Reads dialog `dialogId` from resource-script text. `headers` maps the names
// in `#include "name"` lines to their text, from which `#define NAME number`
// lines give identifiers. `#include <...>` lines are skipped. Anything the
// reader does not understand is an error: false, with `error` naming the line.
bool ParseDialogTemplate(std::string_view script, const std::map<std::string, std::string> &headers, int dialogId,
                         DialogTemplate *out, std::string *error);

// The ids of the dialogs that resource-script text declares, in script order,
// read as ParseDialogTemplate reads them: false, with `error`, where it would
// fail on any of them.
bool DialogIdsInScript(std::string_view script, const std::map<std::string, std::string> &headers,
                       std::vector<int> *ids, std::string *error);

// Reads dialog `dialogId` from the script compiled into the program.
bool LoadEmbeddedDialogTemplate(int dialogId, DialogTemplate *out, std::string *error);

// The ids of the dialogs in the script compiled into the program.
bool EmbeddedDialogIds(std::vector<int> *ids, std::string *error);

} // namespace layer
