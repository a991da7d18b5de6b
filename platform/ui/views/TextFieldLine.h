#pragma once

class QLineEdit;

namespace ui {

// A one-line text input lays a line of text whose glyphs come from a fallback font (Chinese in a
// Latin system font) higher than a label draws the same line in a box of the same height, by up to
// a third of the font's size: it centres the text's box but sets the baseline by the system
// font's ascent, where the line's own is taller. Keeps the field's text where a label beside it
// would put it, as the text, the font and the field's height change. Main thread.
void keepTextLineCentred(QLineEdit *field);

} // namespace ui
