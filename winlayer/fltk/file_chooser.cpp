#include "file_chooser.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>

#include <filesystem>
#include <system_error>

#include "codepage.h"
#include "fltk_own_windows.h"
#include "gtk3_chooser.h"

namespace fltkwin {

namespace {

// The chooser's filter text gives '\' the meaning "take the next character
// as it is", and ends a name at a tab and a filter at a line feed.
void AppendFilterText(std::string *out, const std::string &text, bool menuNames)
{
    for (char c : text) {
        switch (c) {
        case '\t':
        case '\n':
        case '\r':
            *out += ' ';
            break;
        case '(': // the choosers read the pattern from the first parenthesis
            *out += '[';
            break;
        case ')':
            *out += ']';
            break;
        case '\\':
            *out += "\\\\";
            break;
        case '&':
        case '@':
            *out += menuNames ? std::string(2, c) : std::string(1, c);
            break;
        default:
            *out += c;
        }
    }
}

// Windows separates patterns with ';', the choosers want "{a,b}".
std::string ChooserPattern(const std::string &pattern)
{
    if (pattern.find(';') == std::string::npos)
        return pattern;
    std::string out = "{";
    for (char c : pattern)
        out += c == ';' ? ',' : c;
    return out + "}";
}

} // namespace

std::string ChooserFilter(const std::vector<std::pair<std::string, std::string>> &filters, bool menuNames)
{
    std::string out;
    for (const auto &[textAnsi, patternAnsi] : filters) {
        std::string text = layer::AnsiToUtf8(textAnsi), pattern = layer::AnsiToUtf8(patternAnsi);
        std::string chooserPattern = ChooserPattern(pattern);
        std::string ending = "(" + chooserPattern + ")";
        if (text.size() > ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
            text.resize(text.size() - ending.size());
        if (!out.empty())
            out += '\n';
        AppendFilterText(&out, text, menuNames);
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

bool ChooseFile(const layer::FileRequest &request, layer::FileAnswer *answer)
{
    switch (ChooseFileWithGtk(request, answer)) {
    case GtkChoice::Chosen:
        return true;
    case GtkChoice::Cancelled:
        return false;
    case GtkChoice::Unavailable:
        break;
    }
    // FLTK's own chooser. FLTK would otherwise try GTK itself, find a GTK it
    // was not written for, and say so on standard error.
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
    std::string filter = ChooserFilter(request.filters, true);
    if (!filter.empty()) {
        chooser.filter(filter.c_str());
        chooser.filter_value(request.filterIndex);
    }
    if (!request.initialName.empty())
        chooser.preset_file(request.initialName.c_str());
    // Without a directory in the name the chooser opens in the current one,
    // as the Windows dialog does.
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    if (request.initialName.find('/') == std::string::npos && !directory.empty())
        chooser.directory(directory.c_str());
    GrowFltkWindows grow;
    if (chooser.show() != 0) // 1: cancelled; -1: the chooser failed
        return false;
    answer->name = chooser.filename() ? chooser.filename() : "";
    answer->filterIndex = chooser.filter_value();
    return true;
}

} // namespace fltkwin
