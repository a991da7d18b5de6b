/*
 * Tests only the start of a string; empty text or an unpaired high surrogate gives false.
 */
#include "interaction/keyboard/StringEmoji.h"

bool isEmoji(const QString &text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    if (first.isHighSurrogate()) {
        if (text.size() < 2 || !text.at(1).isLowSurrogate())
            return false;
        // For example, D83D DE00 combines to U+1F600, inside the range.
        const char32_t code = QChar::surrogateToUcs4(first, text.at(1));
        return code >= 0x1D000 && code <= 0x1F77F;
    }
    return first.unicode() >= 0x2100 && first.unicode() < 0x27C0;
}
