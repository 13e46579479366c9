// Build step: reads the editor's dialog template from the embedded copy of
// editor.rc, and every other dialog the script declares, as the layer does
// when it opens one, and fails the build when one does not read. Arguments:
// the script's path, for the message; with --dump first, it also prints the
// dialogs as a JSON list in script order, the one reading of editor.rc that
// the check of the Windows program compares its compiled dialogs with.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "resource.h"

namespace {

// Texts as hex of their bytes: they are in the ANSI code page, not UTF-8.
std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "\"";
}

// Names in the script are plain ASCII words.
std::string Quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

void Dump(const layer::DialogTemplate &d, bool last)
{
    std::printf("{\"id\": %d, \"style\": %u, \"exstyle\": %u, \"x\": %d, \"y\": %d, \"cx\": %d, \"cy\": %d,\n", d.id,
                d.style, d.exStyle, d.x, d.y, d.cx, d.cy);
    std::printf(" \"caption_hex\": %s, \"point size\": %d, \"font\": %s,\n \"controls\": [\n", Hex(d.caption).c_str(),
                d.fontPoints, Quoted(d.fontName).c_str());
    for (size_t i = 0; i < d.controls.size(); ++i) {
        const layer::ControlTemplate &c = d.controls[i];
        std::printf("  {\"id\": %d, \"class\": %s, \"text_hex\": %s, \"style\": %u, \"exstyle\": %u, "
                    "\"x\": %d, \"y\": %d, \"cx\": %d, \"cy\": %d}%s\n",
                    c.id, Quoted(c.className).c_str(), Hex(c.text).c_str(), c.style, c.exStyle, c.x, c.y, c.cx, c.cy,
                    i + 1 < d.controls.size() ? "," : "");
    }
    std::printf(" ]}%s\n", last ? "" : ",");
}

} // namespace

int main(int argc, char **argv)
{
    bool dump = argc > 1 && std::strcmp(argv[1], "--dump") == 0;
    const char *script = argc > 1 + dump ? argv[1 + dump] : "editor.rc";
    std::vector<int> ids;
    std::string error;
    if (!layer::EmbeddedDialogIds(&ids, &error)) {
        std::fprintf(stderr, "%s: error: %s\n", script, error.c_str());
        return 1;
    }
    // The one the editor opens must be there; the others are read as it is.
    if (std::find(ids.begin(), ids.end(), IDD_EDITOR) == ids.end()) {
        std::fprintf(stderr, "%s: error: no dialog %d, the editor's\n", script, IDD_EDITOR);
        return 1;
    }
    std::vector<layer::DialogTemplate> dialogs(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!layer::LoadEmbeddedDialogTemplate(ids[i], &dialogs[i], &error)) {
            std::fprintf(stderr, "%s: error: dialog template %d: %s\n", script, ids[i], error.c_str());
            return 1;
        }
    }
    if (dump) {
        std::printf("[\n");
        for (size_t i = 0; i < dialogs.size(); ++i)
            Dump(dialogs[i], i + 1 == dialogs.size());
        std::printf("]\n");
    }
    return 0;
}
