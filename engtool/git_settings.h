// What engtool git-setup writes into git's config: the diff driver (the
// text form through textconv, and its cache), the merge driver and the
// merge tool, each run through engtool; and the attributes line that sends
// ENG files to them.
#pragma once

#include <string>
#include <vector>

struct GitSetting {
    std::string key, value;
};

// The settings, with engtool run as the shell word `engtool` ("engtool", or
// its path quoted).
std::vector<GitSetting> GitSettings(const std::string &engtool);

// A path as one word of a shell command line: as it is when it holds only
// letters, digits and / . _ + - , : @, else between single quotes.
std::string ShellWord(const std::string &path);

// The .gitattributes line for the drivers GitSettings names.
extern const char kEngAttributes[];
// The driver names of that line: diff=eng, merge=eng.
extern const char kEngDriver[];
// The merge tool's name: git mergetool --tool=engtool.
extern const char kEngMergeTool[];
