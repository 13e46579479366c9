// The common file dialog: reads the caller's record, asks the backend for a
// name, checks it, and when it refuses the name says why in a message box and
// asks again, with the typed name and the chosen filter kept. The caller's
// buffer gets only a name that satisfies it.
#include <sys/stat.h>

#include <cstring>

#include "codepage.h"
#include "dialog_parts.h"
#include "layer_assert.h"
#include "backend_api.h"
#include "win_functions.h"

namespace {

// The filter is pairs of zero-terminated texts ended by an empty text.
std::vector<std::pair<std::string, std::string>> ReadFilters(LPCSTR filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    while (filter && *filter) {
        std::string text = filter;
        filter += text.size() + 1;
        if (!*filter)
            break; // a text without its pattern ends the list
        std::string pattern = filter;
        filter += pattern.size() + 1;
        pairs.emplace_back(std::move(text), std::move(pattern));
    }
    return pairs;
}

bool IsExistingFile(const std::string &path)
{
    struct stat st;
    return stat(layer::AnsiToUtf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Whether a chosen name satisfies the request: on success `path` is the name
// in ANSI with the default extension added where it had none. On failure
// `reason` says why, for the box that refuses it.
bool CheckChosenFile(const layer::FileRequest &request, const std::string &utf8, std::string *path, std::string *reason)
{
    *path = layer::Utf8ToAnsi(utf8);
    if (layer::AnsiToUtf8(*path) != utf8) {
        *reason = "The name of this file has characters that cannot be used here.\n"
                  "Rename the file, or choose another one.";
        return false;
    }
    if (path->empty() || path->back() == '/') {
        *reason = "Type a file name.";
        return false;
    }
    size_t nameStart = path->rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    if (!request.defaultExtension.empty() && path->find('.', nameStart) == std::string::npos)
        *path += "." + request.defaultExtension;
    if (path->size() > request.maxPath) {
        *reason = "The file name is too long.";
        return false;
    }
    if (request.fileMustExist && !IsExistingFile(*path)) {
        *reason = "File not found.\nCheck the file name and try again.";
        return false;
    }
    return true;
}

} // namespace

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn)
{
    layer::Backend *backend = layer::CurrentBackend();
    LAYER_ASSERT(backend, "no backend: call layer::SetBackend before GetSaveFileNameA");
    if (!backend || !ofn || ofn->lStructSize != sizeof(OPENFILENAMEA) || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    layer::FileRequest request;
    request.owner = layer::LiveWindow(ofn->hwndOwner);
    request.filters = ReadFilters(ofn->lpstrFilter);
    int index = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    request.filterIndex = index < static_cast<int>(request.filters.size()) ? index : 0;
    request.initialName = layer::AnsiToUtf8(std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)));
    request.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    request.fileMustExist = (ofn->Flags & OFN_FILEMUSTEXIST) != 0;
    request.maxPath = ofn->nMaxFile - 1;

    // From the first ask to the last answer, refusals included, the owner
    // takes no input.
    struct Running {
        Running() { layer::core::FileDialogRunning(true); }
        ~Running() { layer::core::FileDialogRunning(false); }
    } running;
    std::string path, reason;
    for (;;) {
        layer::FileAnswer answer;
        answer.filterIndex = request.filterIndex;
        if (!backend->ChooseFile(request, &answer))
            return FALSE;
        if (answer.filterIndex >= 0 && answer.filterIndex < static_cast<int>(request.filters.size()))
            request.filterIndex = answer.filterIndex;
        if (CheckChosenFile(request, answer.name, &path, &reason))
            break;
        // The refusal names the form it comes from, as Windows does.
        MessageBoxA(request.owner, reason.c_str(), "Save As", MB_OK | MB_ICONWARNING);
        request.initialName = answer.name;
    }
    memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : 0);
    if (!request.filters.empty())
        ofn->nFilterIndex = static_cast<DWORD>(request.filterIndex + 1);
    return TRUE;
}
