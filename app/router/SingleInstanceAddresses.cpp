// The single-instance channel's addresses, limits and probe, apart from its sockets: the launch
// (app/main.cpp) parses its arguments and asks whether a client answers on its socket before the
// network library is loaded.
#include "app/router/SingleInstanceChannel.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

bool SingleInstanceChannel::answersAt(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A listening socket takes the connection at once, or says it would wait (its queue is full).
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const bool answers = result == 0 || errno == EAGAIN;
    ::close(fd);
    return answers;
}
