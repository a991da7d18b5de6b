/*
 * Builds the quality tables once, on first use, and hands out references to them.
 */
#include "player/ZVVideoQualityTitles.h"

const QMap<qint64, QString> &ZVVideoQualityTitles() {
    static const QMap<qint64, QString> titles{
        {269, QStringLiteral("原画")}, {258, QStringLiteral("标清")}, {259, QStringLiteral("高清")},
        {261, QStringLiteral("超清")}, {264, QStringLiteral("蓝光")},
    };
    return titles;
}

// A QMap iterates in key order, which would put 269 last, so the menu's order needs its own list.
const QList<qint64> &ZVVideoQualityMenuCodes() {
    static const QList<qint64> codes{269, 258, 259, 261, 264};
    return codes;
}

QString videoQualityTitle(qint64 code) {
    return ZVVideoQualityTitles().value(code);
}
