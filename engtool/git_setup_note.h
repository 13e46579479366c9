// What check and dump --textconv say when git is not set up for ENG files:
// a note naming what is missing, and engtool git-setup. Each asks git
// itself, so the note costs a run of git or two.
#pragma once

#include <string>

// For the ENG file at path: "" when it is in no git work tree (or git cannot
// be run), or git sends it to a diff driver with a textconv and a merge
// driver; else the note, to follow "FILE: ".
std::string GitSetUpNoteForFile(const std::string &path);

// For dump --textconv: "" unless git runs engtool (GIT_EXEC_PATH is set)
// and no merge driver of git's config runs engtool merge; else the note.
std::string GitSetUpNoteForTextconv();
