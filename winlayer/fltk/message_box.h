// The desktop backend's message box: a small modal window of our own with an
// icon, the text as it is, and OK or Yes and No.
#pragma once

#include <FL/Fl_Window.H>

#include <string_view>

#include "classic_look.h"

namespace fltkwin {

enum class MessageIcon { NoIcon, Error, Warning, Information, Question };
enum class MessageButtons { Ok, YesNo };

// Shows the box over `owner` (may be null) and runs a nested loop until it is
// answered. Answers IDOK, IDYES or IDNO. The texts are ANSI.
int RunMessageBox(Fl_Window *owner, std::string_view text, std::string_view caption, MessageIcon icon,
                  MessageButtons buttons, BaseUnits units);

} // namespace fltkwin
