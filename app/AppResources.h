#pragma once

// Registers the images and data compiled into the program (resources/*.qrc). The resources live in a
// static library, whose registration the linker would otherwise drop; calling this more than once is
// harmless.
void initAppResources();
