// The note on a missing git set-up: the attributes of the file as git
// check-attr gives them, and the drivers they name in git's config.
#include "git_setup_note.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "git_settings.h"

namespace {

// The strings of git's -z output, each ended by a zero byte.
std::vector<std::string> Split(const std::string &out)
{
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t next; (next = out.find('\0', at)) != std::string::npos; at = next + 1)
        parts.push_back(out.substr(at, next - at));
    return parts;
}

// A driver's name as a regular expression of git config --get-regexp.
std::string Escaped(const std::string &name)
{
    std::string escaped;
    for (char c : name) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Whether an attribute's value names a driver (not unspecified, set or unset).
bool NamesDriver(const std::string &value)
{
    return value != "unspecified" && value != "set" && value != "unset";
}

} // namespace

std::string GitSetUpNoteForFile(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    ChildResult attributes = RunCapturing({"git", "-C", folder, "check-attr", "-z", "diff", "merge", "--", name});
    std::vector<std::string> out = Split(attributes.out);
    if (attributes.code != 0 || out.size() != 6)
        return ""; // no work tree, or no git
    // Without attributes that name them, the drivers git-setup writes.
    const bool named = NamesDriver(out[2]) && NamesDriver(out[5]);
    const std::string diff = NamesDriver(out[2]) ? out[2] : kEngDriver;
    const std::string merge = NamesDriver(out[5]) ? out[5] : kEngDriver;
    const std::vector<std::string> keys = {"diff." + diff + ".textconv", "merge." + merge + ".driver"};
    std::vector<std::string> found = Split(RunCapturing({"git", "-C", folder, "config", "-z", "--get-regexp",
                                                         "^(" + Escaped(keys[0]) + "|" + Escaped(keys[1]) + ")$"})
                                               .out);
    std::string missingKeys;
    for (const std::string &key : keys) {
        bool set = false;
        for (const std::string &entry : found)
            set = set || entry.substr(0, entry.find('\n')) == key;
        if (!set)
            missingKeys += (missingKeys.empty() ? "" : " and ") + key;
    }
    if (named && missingKeys.empty())
        return "";
    const std::string line = std::string("\"") + kEngAttributes + "\"";
    std::string note = "note: git shows this file's changes as binary and cannot merge it: ";
    if (!named)
        note += "no attributes in .gitattributes send it to drivers" + std::string(missingKeys.empty() ? "" : ", and ");
    if (!missingKeys.empty())
        note += "git's config has no " + missingKeys;
    if (missingKeys.empty())
        return note + "; add the line " + line + " to .gitattributes and commit it";
    return note + "; engtool git-setup sets git up" + (named ? "" : " and gives the line " + line + " to add");
}

std::string GitSetUpNoteForTextconv()
{
    if (getenv("GIT_EXEC_PATH") == nullptr)
        return "";
    ChildResult config = RunCapturing({"git", "config", "-z", "--get-regexp", "^merge\\..*\\.driver$"});
    if (!config.started || config.code > 1)
        return "";
    // KEY, a line feed, and the value: one driver that runs engtool merge is
    // enough.
    for (const std::string &entry : Split(config.out)) {
        std::string value = entry.substr(entry.find('\n') + 1);
        if (value.find("engtool") != std::string::npos && value.find(" merge ") != std::string::npos)
            return "";
    }
    return "note: git has no merge driver for ENG files here, so merges, git am -3 and git apply --3way of them "
           "fail; engtool git-setup sets git up";
}
