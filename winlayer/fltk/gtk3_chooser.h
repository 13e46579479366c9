// GTK 3's own file chooser in its save form, loaded at run time where
// libgtk-3.so.0 can be opened (the program never links GTK). Its log and
// warnings go nowhere: nothing of GTK's reaches standard error.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "layer_backend.h"

namespace fltkwin {

// One filter as GTK's chooser takes it: the name shown as it stands and the
// shell patterns it matches.
struct GtkFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// The caller's ANSI (text, pattern) pairs as GTK filters: each text in UTF-8
// as written, each ';'-separated pattern apart, letters matching either case
// and "*.*" matching every name, as Windows matches them.
std::vector<GtkFilter> GtkFilters(const std::vector<std::pair<std::string, std::string>> &filters);

enum class GtkChoice { Unavailable, Cancelled, Chosen };

// Shows GTK 3's chooser once. Unavailable when GTK 3 cannot be loaded or
// started (then nothing was shown); else as ChooseFile.
GtkChoice ChooseFileWithGtk(const layer::FileRequest &request, layer::FileAnswer *answer);

} // namespace fltkwin
