/*
 * Turns a heartbeat reply's JSON object into audience counts and formats a count for the label;
 * both fields pass through one lenient reader, so a bad value zeroes only its own field.
 */
#include "player/heartbeat/ZVZorvHeartModel.h"

#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {
qint64 integerField(const QJsonValue &value) {
    if (value.isDouble()) {
        // Whole numbers held as 64-bit integers are returned exactly, since a double would round
        // them above 2^53.
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return v.toLongLong();
        const double d = value.toDouble();
        // Doubles beyond the 64-bit range are not a count we can show.
        if (std::isfinite(d) && d > -9.2e18 && d < 9.2e18)
            return qint64(d);
        return 0;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}
} // namespace

ZVZorvHeartModel ZVZorvHeartModel::fromJson(const QJsonObject &object) {
    ZVZorvHeartModel model;
    model.cnt = integerField(object.value(QLatin1String("cnt")));
    model.pv = integerField(object.value(QLatin1String("pv")));
    return model;
}

QString audienceCountText(qint64 count) {
    if (count < 10000)
        return QString::number(count);
    // 12345 gives "1.2万", and 99999 rounds up to "10.0万".
    return QString::number(double(count) / 10000.0, 'f', 1) + QStringLiteral("万");
}
