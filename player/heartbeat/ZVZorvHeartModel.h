#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

// One heartbeat reply: the room's audience figures.
struct ZVZorvHeartModel {
    qint64 cnt = 0; // audience count
    qint64 pv = 0;

    // Fields that are missing or not numbers read as 0; the peer is unauthenticated, so
    // nothing here trusts the reply's shape.
    static ZVZorvHeartModel fromJson(const QJsonObject &object);
};

// The audience label's text: the plain integer below 10000, else tens of thousands with one
// decimal and "万" ("1.2万"), always with a decimal point whatever the user's locale.
QString audienceCountText(qint64 count);
