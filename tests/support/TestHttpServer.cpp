/*
 * Accepts loopback connections and gathers their bytes in one buffer per socket until a whole
 * request is there. The request is then recorded, announced by the signal and passed to the
 * handler, whose Response decides between an answer now, a late one, a slow one, a hang-up or
 * silence. It all runs on the event loop, so a test has to keep that running.
 */
#include "TestHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

using namespace zorvtest;

TestHttpServer::TestHttpServer(QObject *parent) : QObject(parent) {
    m_handler = [](const Request &) { return Response{200, "{}"}; };
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The map is keyed by the socket's address, which a later socket may get again;
                // old bytes must not wait there for it.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

bool TestHttpServer::start() {
    // Port 0 lets the system choose, so port() and baseUrl() mean something only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::port() const {
    return m_server.serverPort();
}

QString TestHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestHttpServer::answerAll(const Response &response) {
    m_handler = [response](const Request &) { return response; };
}

void TestHttpServer::onReadyRead(QTcpSocket *socket) {
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    // One read may bring part of a request or several. Whole ones are taken off the front, and the
    // rest waits for the next readyRead.
    for (;;) {
        const qsizetype headEnd = buf.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buf.left(headEnd).split('\n');
        Request req;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        req.path = QUrl::fromPercentEncoding(req.target.split('?').value(0));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // Without the header the body counts as empty. A 50-byte head with a length of 10 needs 50
        // + 4 + 10 = 64 bytes, the 4 being the blank line's.
        const qsizetype length = req.headers.value("content-length", "0").toLongLong();
        if (buf.size() < headEnd + 4 + length)
            return;
        req.body = buf.mid(headEnd + 4, length);
        buf.remove(0, headEnd + 4 + length);
        m_requests.append(req);
        emit requestReceived();
        const Response response = m_handler(req);
        if (response.neverAnswer)
            continue;
        if (response.hangUp) {
            // This can emit disconnected at once, which removes the buffer that buf refers to, so
            // the loop must not go round again.
            socket->disconnectFromHost();
            return;
        }
        if (response.delayMs > 0) {
            // The client may leave during the delay; the guard turns null when the socket is
            // deleted.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(response.delayMs, this, [this, guard, response] {
                if (guard)
                    reply(guard, response);
            });
        } else {
            reply(socket, response);
        }
    }
}

void TestHttpServer::reply(QTcpSocket *socket, const Response &response) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    if (!response.location.isEmpty())
        out += "Location: " + response.location + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    if (response.trickleBytes <= 0) {
        socket->write(out + response.body);
        return;
    }
    socket->write(out);
    // A child of the socket, so it ends with the connection. A body of 10 with a step of 4 goes
    // out as 4, 4 and 2 bytes, the first after one interval.
    auto *drip = new QTimer(socket);
    drip->setInterval(response.trickleMs);
    connect(
        drip, &QTimer::timeout, socket,
        [socket, drip, body = response.body, step = response.trickleBytes, sent = qsizetype(0)]() mutable {
            socket->write(body.mid(sent, step));
            sent += step;
            if (sent >= body.size())
                drip->deleteLater();
        });
    drip->start();
}
