// The single-instance channel's addresses and limits, apart from its sockets: the launch (app/main.cpp)
// parses its arguments and finds a running client's socket with them before the network library is
// loaded.
#include "app/router/SingleInstanceChannel.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QStandardPaths>

QString SingleInstanceChannel::defaultSocketPath(const QJsonObject &services) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (services.isEmpty())
        return dir + QStringLiteral("/zorv.sock");
    const QByteArray key = QJsonDocument(services).toJson(QJsonDocument::Compact);
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(12));
    return dir + QStringLiteral("/zorv-%1.sock").arg(tag);
}

QString SingleInstanceChannel::refusalOf(const QString &address, int index) {
    const QByteArray line = address.toUtf8();
    if (index >= kMaxAddressesPerConnection)
        return QStringLiteral("more than %1 launch addresses; refused the %2th")
            .arg(kMaxAddressesPerConnection)
            .arg(index + 1);
    if (line.size() > kMaxAddressBytes)
        return QStringLiteral("launch address %1 is longer than %2 KB (%3 bytes); refused it")
            .arg(index + 1)
            .arg(kMaxAddressBytes / 1024)
            .arg(line.size());
    if (line.isEmpty() || line.contains('\n'))
        return QStringLiteral("launch address %1 is not one line of text; refused it").arg(index + 1);
    return {};
}
