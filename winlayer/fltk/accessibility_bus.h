// The ATK bridge's start: once, after the first window is drawn, and only
// where there is an accessibility bus to find (none, or NO_AT_BRIDGE=1: no
// time spent, nothing printed).
#pragma once

namespace fltkwin {

// Starts the bridge soon, if there is a bus. Later calls do nothing. The
// bridge sends events only while a screen reader listens, which it learns
// from the bus a moment after it starts (or when one starts later):
// `whenHeard` is called then, once the bridge listens to ATK's signals, to
// tell what is on the screen already.
void StartBridgeSoon(void (*whenHeard)());
// Whether the bridge is up: events are worth telling.
bool BridgeUp();

// A key pressed or released, told to the screen reader's key listeners
// before anything acts on it: `state` the modifiers, `keysym` the key's
// symbol with them applied, `text` its character in UTF-8 ("" for none).
// True when a listener keeps the key for itself.
bool AccessibleKeyHeard(bool press, unsigned state, unsigned long keysym, const char *text, unsigned keycode,
                        unsigned long time);

} // namespace fltkwin
