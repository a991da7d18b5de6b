#pragma once

// Puts the gift panel and the gift flash display into the live room screen (its hooks). Called
// once at start-up.
void installGiftRoomHooks();
