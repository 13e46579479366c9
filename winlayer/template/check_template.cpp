// Build step: reads the editor's dialog template from the embedded copy of
// editor.rc, as the layer does at start-up, and fails the build when it does
// not read. Arguments: the script's path, for the message; with --dump first,
// it also prints the template as JSON, the one reading of editor.rc that the
// check of the Windows program compares its compiled dialog with.
#include <cstdio>
#include <cstring>
#include <string>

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

void Dump(const layer::DialogTemplate &d)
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
    std::printf(" ]}\n");
}

} // namespace

int main(int argc, char **argv)
{
    bool dump = argc > 1 && std::strcmp(argv[1], "--dump") == 0;
    const char *script = argc > 1 + dump ? argv[1 + dump] : "editor.rc";
    layer::DialogTemplate dialog;
    std::string error;
    if (!layer::LoadEmbeddedDialogTemplate(IDD_EDITOR, &dialog, &error)) {
        std::fprintf(stderr, "%s: error: dialog template %d: %s\n", script, IDD_EDITOR, error.c_str());
        return 1;
    }
    if (dump)
        Dump(dialog);
    return 0;
}
