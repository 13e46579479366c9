#include "file_chooser.h"

#include <FL/Fl_Native_File_Chooser.H>
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "codepage.h"
#include "message_box.h"

namespace fltkwin {

namespace {

// The chooser's filter text gives '\' the meaning "take the next character
// as it is", and ends a name at a tab and a filter at a line feed.
void AppendFilterText(std::string &out, const std::string &text, bool menuNames) {
    for (char c : text) {
        switch (c) {
        case '\t':
        case '\n':
        case '\r':
            out += ' ';
            break;
        case '(': // the choosers read the pattern from the first parenthesis
            out += '[';
            break;
        case ')':
            out += ']';
            break;
        case '\\':
            out += "\\\\";
            break;
        case '&':
        case '@':
            out += menuNames ? std::string(2, c) : std::string(1, c);
            break;
        default:
            out += c;
        }
    }
}

// Windows separates patterns with ';', the choosers want "{a,b}".
std::string ChooserPattern(const std::string &pattern) {
    if (pattern.find(';') == std::string::npos)
        return pattern;
    std::string out = "{";
    for (char c : pattern)
        out += c == ';' ? ',' : c;
    return out + "}";
}

// Whether the chooser running now is GTK's: FLTK loads GTK when it finds it.
bool GtkChooserLoaded() { return dlsym(RTLD_DEFAULT, "gtk_file_chooser_dialog_new") != nullptr; }

} // namespace

std::string ChooserFilter(const std::vector<std::pair<std::string, std::string>> &filters, bool menuNames) {
    std::string out;
    for (const auto &[textAnsi, patternAnsi] : filters) {
        std::string text = layer::AnsiToUtf8(textAnsi), pattern = layer::AnsiToUtf8(patternAnsi);
        std::string chooserPattern = ChooserPattern(pattern);
        std::string ending = "(" + chooserPattern + ")";
        if (text.size() > ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
            text.resize(text.size() - ending.size());
        if (!out.empty())
            out += '\n';
        AppendFilterText(out, text, menuNames);
        out += '\t';
        for (char c : chooserPattern) {
            if (c == '\t' || c == '\n' || c == '\r')
                continue;
            if (c == '\\')
                out += '\\';
            out += c;
        }
    }
    return out;
}

bool ChooseFile(const layer::FileRequest &request, std::string &path, Fl_Window *owner, BaseUnits units) {
    std::string preset = layer::AnsiToUtf8(request.initialName);
    // Without a directory in the name the chooser opens in the current one,
    // as the Windows dialog does.
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    int filterIndex = request.filterIndex;
    for (;;) {
        Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
        std::string filter = ChooserFilter(request.filters, !GtkChooserLoaded());
        if (!filter.empty()) {
            chooser.filter(filter.c_str());
            chooser.filter_value(filterIndex);
        }
        if (!preset.empty())
            chooser.preset_file(preset.c_str());
        if (preset.find('/') == std::string::npos && !directory.empty())
            chooser.directory(directory.c_str()); // GTK's would open on recent files
        if (chooser.show() != 0) // 1: cancelled; -1: the chooser failed
            return false;
        std::string chosen = chooser.filename() ? chooser.filename() : "";
        filterIndex = chooser.filter_value();
        preset = chosen;

        std::string ansi = layer::Utf8ToAnsi(chosen), reason;
        if (layer::AnsiToUtf8(ansi) != chosen)
            reason = "The name of this file has characters that cannot be used here.\n"
                     "Rename the file, or choose another one.";
        else if (layer::CheckChosenFile(request, ansi, reason)) {
            path = ansi;
            return true;
        }
        RunMessageBox(owner, reason, "Save As", MessageIcon::Warning, MessageButtons::Ok, units);
    }
}

} // namespace fltkwin
