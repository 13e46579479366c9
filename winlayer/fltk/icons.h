// The message box icons, drawn in the classic manner.
#pragma once

#include "window_records.h"

namespace fltkwin {

constexpr int kIconPixels = 32; // every icon is this many pixels square

// Draws `icon` with its top-left corner at (x, y); NoIcon draws nothing.
void DrawIcon(IconKind icon, int x, int y);

} // namespace fltkwin
