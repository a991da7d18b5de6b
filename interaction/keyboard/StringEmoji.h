#pragma once

#include <QString>

// Whether a text starts with an emoji, by the first character's code point: U+1D000 to U+1F77F
// for a surrogate pair, U+2100 to U+27BF for a single unit.
// Kept as the keyboard family's emoji test; the delete rule removes a surrogate pair whole
// without calling it, so only its tests do.
bool isEmoji(const QString &text);
