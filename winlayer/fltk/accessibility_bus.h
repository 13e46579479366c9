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

} // namespace fltkwin
