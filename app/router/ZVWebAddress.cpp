/*
 * Accepts an address only if it parses, has a host and uses http or https, in any letter case.
 */
#include "app/router/ZVWebAddress.h"

bool ZVWebAddress::isWebAddress(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool ZVWebAddress::isWebAddress(const QString &address) {
    const QString trimmed = address.trimmed();
    // Surrounding white space is refused rather than trimmed, so the text checked is exactly the
    // text the caller holds.
    if (trimmed.isEmpty() || trimmed != address)
        return false;
    return isWebAddress(QUrl(address, QUrl::StrictMode));
}
