#pragma once

// Puts the room's share sheet and the login panel into the player (its hooks). Called once at
// start-up.
void installUserCentrePlayerHooks();
