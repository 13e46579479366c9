// On Windows engtool takes its command line in UTF-16 (wmain), so that any
// file name arrives whole; inside, arguments are UTF-8, as on Linux. The
// editor's reader and save take ANSI names: a file whose name the ANSI code
// page cannot hold is read through its short (8.3) name. The C run-time's
// text mode would turn "\n" into "\r\n", so the streams are binary.
#include "host.h"

#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <vector>
#include <windows.h>

namespace {

std::wstring Wide(const char *utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// The wide text in a code page; for CP_ACP "" when a character has no byte
// there (no best-fit stand-in: "ł" must not become "l" and name another file).
std::string Narrow(const wchar_t *wide, UINT codePage)
{
    BOOL lost = FALSE;
    DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL *lostFlag = codePage == CP_UTF8 ? nullptr : &lost;
    int n = WideCharToMultiByte(codePage, flags, wide, -1, nullptr, 0, nullptr, lostFlag);
    if (n <= 0 || lost)
        return "";
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, wide, -1, narrow.data(), n, nullptr, nullptr);
    narrow.resize(strlen(narrow.c_str()));
    return narrow;
}

// Whether the ANSI name stands for exactly the wide one.
bool SameName(const std::string &ansi, const std::wstring &wide)
{
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    if (ansi.empty() || n <= 0)
        return false;
    std::vector<wchar_t> back(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, back.data(), n);
    return wide == back.data();
}

// The ANSI name to read the file arg names by: the name itself where the
// code page holds it, else its short form; "" when it has neither (the file
// does not exist, or the volume makes no short names).
std::string AnsiName(const char *arg)
{
    std::wstring wide = Wide(arg);
    std::string ansi = Narrow(wide.c_str(), CP_ACP);
    if (SameName(ansi, wide))
        return ansi;
    // Reading through the short name reads the file itself.
    DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (n == 0)
        return "";
    std::vector<wchar_t> shortName(n);
    if (GetShortPathNameW(wide.c_str(), shortName.data(), n) == 0)
        return "";
    ansi = Narrow(shortName.data(), CP_ACP);
    return SameName(ansi, shortName.data()) ? ansi : "";
}

} // namespace

InputAt LocateInput(const char *arg, std::string *path, FILE **stream)
{
    if (strcmp(arg, "-") == 0) {
        *stream = stdin;
        return InputAt::Stream;
    }
    *path = AnsiName(arg);
    if (path->empty())
        return GetFileAttributesW(Wide(arg).c_str()) == INVALID_FILE_ATTRIBUTES ? InputAt::Missing
                                                                                : InputAt::NotRegular;
    return InputAt::Path;
}

// Written only under its own ANSI name: a save through a short name would
// put its new file under that name where the short name is no true alias
// (as under Wine), beside the file it was meant to replace.
bool LocateOutput(const char *arg, std::string *path, std::string *why)
{
    std::wstring wide = Wide(arg);
    *path = Narrow(wide.c_str(), CP_ACP);
    if (SameName(*path, wide))
        return true;
    *why = "the name is not in the ANSI code page, and the file functions of the editor's save take ANSI names; "
           "engtool writes such a file only on Linux";
    return false;
}

FILE *OpenText(const char *arg)
{
    return _wfopen(Wide(arg).c_str(), L"rb");
}

void SetUpHost()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

// The arguments in UTF-8, for the rest of the program.
int wmain(int argc, wchar_t **wargv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(Narrow(wargv[i], CP_UTF8));
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return EngtoolMain(argc, argv.data());
}
