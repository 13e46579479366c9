// Build step: reads the editor's dialog template from the embedded copy of
// editor.rc, as the layer does at start-up, and fails the build when it does
// not read. The one argument is the script's path, for the message.
#include <cstdio>
#include <string>

#include "dialog_template.h"
#include "resource.h"

int main(int argc, char **argv) {
    const char *script = argc > 1 ? argv[1] : "editor.rc";
    layer::DialogTemplate dialog;
    std::string error;
    if (!layer::LoadEmbeddedDialogTemplate(IDD_EDITOR, dialog, error)) {
        std::fprintf(stderr, "%s: error: dialog template %d: %s\n", script, IDD_EDITOR, error.c_str());
        return 1;
    }
    return 0;
}
