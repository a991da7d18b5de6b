/*
 * Builds the site's page addresses and decides which requests get the API client's headers.
 * Everything derives from the app host, read again at each call, so nothing here goes stale when
 * it changes.
 */
#include "app/browser/ZVWebPages.h"

#include "app/GlobalAppService.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/router/ZVWebAddress.h"

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b) {
    const auto defaultPort = [](const QUrl &u) {
        return u.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

} // namespace

QString ZVWebPages::mobileWebAddress() {
    QString address = GlobalAppService::getAppHost();
    // Stripping all trailing slashes lets callers add exactly one: a host ending in "//" still
    // gives "/about" after the name.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString ZVWebPages::webHomePage() {
    return mobileWebAddress() + QLatin1Char('/');
}

QString ZVWebPages::pageAddress(const QString &page) {
    // Both values go in through one arg() call, so a percent sequence in the address is not taken
    // for a marker.
    return QStringLiteral("%1/%2").arg(mobileWebAddress(), page);
}

bool ZVWebPages::isServiceAddress(const QUrl &url) {
    if (!ZVWebAddress::isWebAddress(url))
        return false;
    return sameOrigin(url, QUrl(GlobalAppService::getAppHost())) || sameOrigin(url, QUrl(mobileWebAddress()));
}

QList<QPair<QByteArray, QByteArray>> ZVWebPages::headersForAddress(const QUrl &url) {
    if (!isServiceAddress(url))
        return {};
    return ZVHTTPAPIManager::commonHttpHeaders();
}

QUrl ZVWebPages::startAddress(const QString &address) {
    if (address.isEmpty())
        return QUrl(webHomePage());
    if (!ZVWebAddress::isWebAddress(address))
        return {};
    return QUrl(address);
}
