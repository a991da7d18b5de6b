#pragma once

// Registers the chat keyboards' drawings and the face list (resources/keyboard.qrc) with the
// app's own, once. The keyboards' widgets call it when they are made.
void initKeyboardResources();
