#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class SandboxHttp;
class SandboxRequestLog;

// The stand-in service: the HTTP API with sample data and, as they are added, its other
// endpoints (heartbeat, chat relay, push, live streams). Listens on loopback only.
class SandboxServer : public QObject {
public:
    explicit SandboxServer(QObject *parent = nullptr);
    ~SandboxServer() override;

    // Ports of 0 (or ports not named) are chosen by the system. Returns false when a port
    // could not be taken.
    bool start(const QMap<QString, quint16> &ports = {});
    // Goes away as a crashed service does: every endpoint stops listening and every connection
    // is cut. What the service keeps (sessions, tokens, moderation, the request log) stays, and
    // start(portsJson-named ports) brings it back where it was.
    void stop();
    // The ports in use, to start again on.
    QMap<QString, quint16> ports() const { return m_ports; }

    quint16 port(const QString &name) const { return m_ports.value(name); }
    quint16 httpPort() const { return port(QStringLiteral("http")); }
    QString baseUrl() const;       // http://127.0.0.1:PORT
    QJsonObject portsJson() const; // {"http": PORT, ...}: what the program prints on start

    SandboxHttp &http() { return *m_http; }
    // Every request received (tests wait on it and read it back).
    SandboxRequestLog &requestLog();

    // Records a port taken by one of the service's other endpoints.
    void setPort(const QString &name, quint16 port) { m_ports.insert(name, port); }

    // Keeps the service's state (sessions, per-user data) in a file from now on, starting from
    // what it holds unless fresh. Without this call the state lives in memory only.
    void useStateFile(const QString &path, bool fresh);
    // state.json in the data folder of zorv-sandbox.
    static QString defaultStateFile();

    // The service's time, in seconds since 1970, by which the watching reward's waits pass: the
    // system's, unless a test in process sets its own clock (a wait then passes as its clock moves).
    qint64 nowSeconds() const;
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // Sample data compiled in from sandbox/data/NAME.json.
    static QJsonValue sampleData(const QString &name);

private:
    SandboxHttp *m_http;
    QMap<QString, quint16> m_ports;
    std::function<qint64()> m_clock;
};
