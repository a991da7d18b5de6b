#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The stream qualities: the settings store keeps a code, the stream replies name titles.
// Shared by the stream-address source and the settings screen.
const QMap<qint64, QString> &ZVVideoQualityTitles();

// The code the settings hold when the user never chose.
constexpr qint64 kDefaultVideoQualityCode = 259;
// The order of a menu that offers all five.
const QList<qint64> &ZVVideoQualityMenuCodes();
// The code's title, or a null text for a code not in the table.
QString videoQualityTitle(qint64 code);
