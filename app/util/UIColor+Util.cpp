/*
 * Scans a text once, left to right, into a 64-bit number and splits its low 24 bits into red,
 * green and blue. Short forms are not expanded: "fff" is 0x000fff, so (0, 15, 255).
 */
#include "app/util/UIColor+Util.h"

namespace UIColorUtil {

std::optional<QColor> colorFromHexString(const QString &text) {
    if (text.isNull())
        return std::nullopt;
    QString s = text;
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    if (i + 1 < s.size() && s.at(i) == QLatin1Char('0') &&
        (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X')))
        i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        const int digit =
            QChar(s.at(i)).isDigit()                                       ? s.at(i).unicode() - '0'
            : (s.at(i) >= QLatin1Char('a') && s.at(i) <= QLatin1Char('f')) ? s.at(i).unicode() - 'a' + 10
            : (s.at(i) >= QLatin1Char('A') && s.at(i) <= QLatin1Char('F')) ? s.at(i).unicode() - 'A' + 10
                                                                           : -1;
        // isDigit() also accepts digits of other scripts, whose offset from '0' is meaningless;
        // the 127 test stops at them.
        if (digit < 0 || s.at(i).unicode() > 127)
            break;
        value = value * 16 + quint64(digit);
        // The flag stays set even if a very long text wraps value.
        if (value > 0xFFFFFFFFull)
            overflow = true;
    }
    const quint32 v = overflow ? 0xFFFFFFFFu : quint32(value);
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

} // namespace UIColorUtil
