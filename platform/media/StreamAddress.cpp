/*
 * Checks a stream address by scheme and host, and looks up host names before opening.
 */
#include "platform/media/StreamAddress.h"

#include <QHostAddress>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace StreamAddress {

bool isAllowed(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("rtmp") || scheme == QLatin1String("tcp");
}

QString hostToResolve(const QUrl &url) {
    const QString host = url.host();
    // setAddress only parses numeric addresses, without a lookup, so success means there is no
    // name to resolve.
    QHostAddress literal;
    if (host.isEmpty() || literal.setAddress(host))
        return {};
    return host;
}

bool resolveWithSystem(const QString &host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    // Blocks until the resolver answers; only success counts, and the address list is freed
    // unread.
    const int rc = getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &result);
    if (result)
        freeaddrinfo(result);
    return rc == 0;
}

} // namespace StreamAddress
