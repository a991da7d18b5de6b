#pragma once

// Registers the drawings of the anchor page, the follow button, recharge and the share sheet
// (resources/anchor.qrc) with the app's own; safe to call any number of times.
void initAnchorResources();
