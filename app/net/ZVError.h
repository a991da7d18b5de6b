#pragma once

#include <QString>
#include <QVariantMap>

// An error value: a domain, a code and a user-info map, as the phone's error objects carry.
struct ZVError {
    // User-info key of the description meant for the user.
    static const QString kLocalizedDescriptionKey;

    QString domain;
    qint64 code = 0;
    QVariantMap userInfo;

    // The user-info description, or the generic sentence naming the domain and the code.
    QString localizedDescription() const;
};
