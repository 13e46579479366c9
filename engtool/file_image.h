// Whole files through the Windows file functions, as the reader opens them.
#pragma once

#include <string>

enum class ImageRead { Read, Missing, NotRegular, Failed };

// The bytes of the regular file at an ANSI path.
ImageRead ReadFileImage(const char *path, std::string *bytes);

// What went wrong, in a few words, for a result other than Read.
const char *ImageReadProblem(ImageRead result);
