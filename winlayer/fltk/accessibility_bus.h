// The ATK bridge's start: once, after the first window is drawn, and only
// where there is an accessibility bus to find (none, or NO_AT_BRIDGE=1: no
// time spent, nothing printed).
#pragma once

namespace fltkwin {

// Starts the bridge soon, if there is a bus; `whenUp` then tells it what is
// on the screen already. Later calls do nothing.
void StartBridgeSoon(void (*whenUp)());
// Whether the bridge is up: events are worth telling.
bool BridgeUp();

} // namespace fltkwin
