#pragma once

// Registers the gift panels' and the watching reward's drawn pictures (resources/gift.qrc) once;
// the views that show them call it.
void initGiftResources();
