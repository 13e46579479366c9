// The template compiled into the program: editor.rc and its header, as the
// build embedded them, read like any other script.
#include <map>
#include <string>
#include <string_view>

#include "dialog_template.h"
#include "embedded_template.h"

namespace layer {

bool LoadEmbeddedDialogTemplate(int dialogId, DialogTemplate *out, std::string *error)
{
    const std::map<std::string, std::string> headers = {
        {EmbeddedHeaderName, std::string(reinterpret_cast<const char *>(EmbeddedHeader), EmbeddedHeaderSize)}};
    const std::string_view script(reinterpret_cast<const char *>(EmbeddedScript), EmbeddedScriptSize);
    return ParseDialogTemplate(script, headers, dialogId, out, error);
}

} // namespace layer
