#pragma once

#include "player/RoomScreenState.h"

namespace zorvtest {

// The room's screen state lives as long as the process: each test that plays or turns the player
// leaves it clear, as a fresh start has it.
inline void clearScreenState() {
    RoomScreenState &state = RoomScreenState::shared();
    state.setPresentation(RoomScreenState::Presentation::Full);
    state.setRoomShown(false);
    state.setHasStreamAddress(false);
    state.setLoginPanelUp(false);
    state.setDidPushAnchorPage(false);
    state.setScreenLocked(false);
    state.setStreamOrientation(RoomScreenState::StreamOrientation::Unknown);
}

} // namespace zorvtest
