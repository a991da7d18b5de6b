#pragma once

// Puts the gift panel and the gift flash display into the live room screen (its hooks). Called
// once at start-up.
void installGiftRoomHooks();

// Puts the gift panels into the player's full-screen patterns (the player's hooks): the
// portrait panel in full-screen portrait, the landscape one in landscape. Called once at
// start-up.
void installGiftPlayerHooks();
