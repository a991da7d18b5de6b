/*
 * Gives an error its text: the user-info description unless empty, otherwise a sentence built from
 * domain and code.
 */
#include "app/net/ZVError.h"

const QString ZVError::kLocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");

QString ZVError::localizedDescription() const {
    const QString text = userInfo.value(kLocalizedDescriptionKey).toString();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("The operation couldn’t be completed. (%1 error %2.)").arg(domain).arg(code);
}
