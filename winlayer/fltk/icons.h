// The message box icons, drawn in the classic manner.
#pragma once

#include "window_records.h"

namespace fltkwin {

constexpr int kIconPixels96 = 32; // every icon is this many pixels square at 96 DPI

// Draws `icon` with its top-left corner at (x, y), Scaled(kIconPixels96)
// pixels square; NoIcon draws nothing.
void DrawIcon(IconKind icon, int x, int y);

} // namespace fltkwin
