// The template compiled into the program: editor.rc and its header, as the
// build embedded them, read like any other script.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_template.h"
#include "embedded_template.h"

namespace layer {

namespace {

std::map<std::string, std::string> EmbeddedHeaders()
{
    return {{EmbeddedHeaderName, std::string(reinterpret_cast<const char *>(EmbeddedHeader), EmbeddedHeaderSize)}};
}

std::string_view EmbeddedScriptText()
{
    return std::string_view(reinterpret_cast<const char *>(EmbeddedScript), EmbeddedScriptSize);
}

} // namespace

bool LoadEmbeddedDialogTemplate(int dialogId, DialogTemplate *out, std::string *error)
{
    return ParseDialogTemplate(EmbeddedScriptText(), EmbeddedHeaders(), dialogId, out, error);
}

bool EmbeddedDialogIds(std::vector<int> *ids, std::string *error)
{
    return DialogIdsInScript(EmbeddedScriptText(), EmbeddedHeaders(), ids, error);
}

} // namespace layer
