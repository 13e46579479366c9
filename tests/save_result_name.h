// A save's result by name, so that a failed comparison reads as words.
#pragma once

#include <string>

#include "eng_file.h"

// Maps each SaveResult to its enumerator's spelling, so test messages such as "FileChanged" read
// as words instead of numbers.
inline std::string SaveResultName(SaveResult result)
{
    switch (result) {
    case SaveResult::Saved:
        return "Saved";
    case SaveResult::NoMemory:
        return "NoMemory";
    case SaveResult::CreateFailed:
        return "CreateFailed";
    case SaveResult::WriteFailed:
        return "WriteFailed";
    case SaveResult::TooLarge:
        return "TooLarge";
    case SaveResult::FileChanged:
        return "FileChanged";
    case SaveResult::NotDurable:
        return "NotDurable";
    case SaveResult::FolderChanged:
        return "FolderChanged";
    case SaveResult::InUse:
        return "InUse";
    case SaveResult::NoRecoveryCopy:
        return "NoRecoveryCopy";
    case SaveResult::NotFound:
        return "NotFound";
    }
    // Reached only by a value that is none of the listed enumerators, such as one cast from an
    // integer; without it the function would end without returning.
    return "?";
}
