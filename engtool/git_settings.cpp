// The git settings of engtool git-setup, as the engtool guide lists them.
#include "git_settings.h"

const char kEngAttributes[] = "*.eng diff=eng merge=eng";
const char kEngDriver[] = "eng";
const char kEngMergeTool[] = "engtool";

// An empty path is never plain, so it comes back as ''.
std::string ShellWord(const std::string &path)
{
    bool plain = !path.empty();
    for (char c : path) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string("/._+-,:@").find(c) != std::string::npos;
        plain = plain && safe;
    }
    if (plain)
        return path;
    std::string word = "'";
    for (char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::vector<GitSetting> GitSettings(const std::string &engtool)
{
    // git expands % in a merge driver's line (%O, %A, ...): a % of the path
    // is written %%.
    std::string driverWord;
    for (char c : engtool)
        driverWord += c == '%' ? std::string("%%") : std::string(1, c);
    const std::string diff = std::string("diff.") + kEngDriver + ".";
    const std::string merge = std::string("merge.") + kEngDriver + ".";
    const std::string tool = std::string("mergetool.") + kEngMergeTool + ".";
    return {
        {diff + "textconv", engtool + " dump --textconv"},
        {diff + "cachetextconv", "true"},
        {merge + "name", "ENG files, by entry ID"},
        {merge + "driver", driverWord + " merge %O %A %B %P %L %X %Y"},
        {tool + "cmd", engtool + " mergetool \"$BASE\" \"$LOCAL\" \"$REMOTE\" \"$MERGED\""},
        {tool + "trustExitCode", "true"},
    };
}
