// The common file dialog on the desktop, in its save form: GTK 3's chooser
// where GTK 3 can be loaded, FLTK's own otherwise. It gives one answer; the
// core checks it and asks again.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "layer_backend.h"

namespace fltkwin {

// FLTK's chooser's filter text, "name\tpattern" lines in UTF-8, from the
// caller's ANSI (text, pattern) pairs. FLTK shows a filter as its name
// followed by "(pattern)", so a text that already ends that way gives up the
// ending and shows as written. `menuNames`: the names go into an FLTK menu, where '&' and
// '@' are doubled to show as themselves.
std::string ChooserFilter(const std::vector<std::pair<std::string, std::string>> &filters, bool menuNames);

// Shows the chooser once: false when the user cancels, else the name as the
// chooser gives it (UTF-8) and the filter then shown. The core checks it.
bool ChooseFile(const layer::FileRequest &request, layer::FileAnswer *answer);

} // namespace fltkwin
