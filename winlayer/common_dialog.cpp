// The common file dialog: reads the caller's record, lets the backend ask the
// user, and fills the caller's buffer only with a name that satisfies it.
#include <sys/stat.h>

#include <cstring>

#include "codepage.h"
#include "dialog_manager.h"
#include "win_functions.h"

namespace {

// The filter is pairs of zero-terminated texts ended by an empty text.
std::vector<std::pair<std::string, std::string>> ReadFilters(LPCSTR filter) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each pass takes one display text and its pattern; a null or empty filter gives no pairs, and
    // "Text\0*.txt\0\0" gives one pair.
    while (filter && *filter) {
        std::string text = filter;
        // Steps past the text and its terminating zero, onto the first character of the pattern.
        filter += text.size() + 1;
        if (!*filter)
            break; // a text without its pattern ends the list
        std::string pattern = filter;
        filter += pattern.size() + 1;
        pairs.emplace_back(std::move(text), std::move(pattern));
    }
    return pairs;
}

bool IsExistingFile(const std::string &path) {
    struct stat st;
    // The path is ANSI, so it is turned into UTF-8 before stat; a directory counts as no file.
    return stat(layer::AnsiToUtf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

namespace layer {

bool CheckChosenFile(const FileRequest &request, std::string &path, std::string &reason) {
    // An empty name or one ending in a slash names only a directory, so it is refused before any
    // extension is added.
    if (path.empty() || path.back() == '/') {
        reason = "Type a file name.";
        return false;
    }
    size_t nameStart = path.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    // Only a dot in the last path component counts, so "dir.v/notes" with extension "txt" becomes
    // "dir.v/notes.txt".
    if (!request.defaultExtension.empty() && path.find('.', nameStart) == std::string::npos)
        path += "." + request.defaultExtension;
    // maxPath leaves room for the terminating zero, and the length is checked after the default
    // extension has been added.
    if (path.size() > request.maxPath) {
        reason = "The file name is too long.";
        return false;
    }
    if (request.fileMustExist && !IsExistingFile(path)) {
        reason = "File not found.\nCheck the file name and try again.";
        return false;
    }
    return true;
}

} // namespace layer

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    layer::Backend *backend = layer::CurrentBackend();
    if (!backend || !ofn || ofn->lStructSize != sizeof(OPENFILENAMEA) || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    layer::FileRequest request;
    request.owner = layer::LiveWindow(ofn->hwndOwner);
    request.filters = ReadFilters(ofn->lpstrFilter);
    // nFilterIndex counts from 1; zero, or an index past the list, falls back to the first filter,
    // so 3 with two filters gives 0.
    int index = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    request.filterIndex = index < static_cast<int>(request.filters.size()) ? index : 0;
    // strnlen stops at nMaxFile, so a buffer without a terminating zero is not read past its end.
    request.initialName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    request.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    request.fileMustExist = (ofn->Flags & OFN_FILEMUSTEXIST) != 0;
    request.maxPath = ofn->nMaxFile - 1;

    std::string path, reason;
    // A cancelled choice and a refused name both return FALSE and leave the caller's buffer as it
    // was.
    if (!backend->ChooseFile(request, path) || !layer::CheckChosenFile(request, path, reason))
        return FALSE;
    // The copy includes the terminating zero; it fits because CheckChosenFile held the size to
    // nMaxFile - 1.
    memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    // For "/home/a.b/notes.txt", nameStart is 10 and the last dot is at 15, so nFileOffset is 10
    // and nFileExtension is 16; a dot only in a directory name gives 0.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : 0);
    return TRUE;
}
