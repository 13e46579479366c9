// What a backend (and a test of the core) includes: the window records
// (window_records.h), the backend interface (layer_backend.h) and the user's
// input (layer_input.h).
//
// The core owns every behaviour of the dialogs and their controls, message
// boxes and the file-name prompt included: windows built from a template,
// messages, enabled state, list rows and selection, focus, the tab order and
// the dialog keys. A backend only shows this state and turns real input into
// the User* calls; it never changes a window directly.
#pragma once

#include "layer_backend.h"
#include "layer_input.h"
#include "window_records.h"
