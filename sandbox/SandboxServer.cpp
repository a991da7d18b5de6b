/*
 * Assembles the service: the constructor installs the routes on the HTTP front, start() binds the
 * endpoints one after another, and stop() closes them while the recorded ports stay in memory. A
 * state file ties runs together by holding the ports and the sessions. useStateFile() has to come
 * before start() for the earlier ports to be found, because start() reads them once at its
 * beginning.
 */
#include "sandbox/SandboxServer.h"

#include "sandbox/ChatRelay.h"
#include "sandbox/HeartbeatServer.h"
#include "sandbox/PushServer.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>

SandboxServer::SandboxServer(QObject *parent) : QObject(parent), m_http(new SandboxHttp(this)) {
    installDiscoveryRoutes(*this);
    installChatRoutes(*this);
    installPassportRoutes(*this);
    installSystemRoutes(*this);
    installStreamRoutes(*this);
    installStreamAddressRoutes(*this);
    installPlayerControls(*this);
    installApiRoutes(*this);
    installWebPageRoutes(*this);
    installPushRoutes(*this);
    installControlRoutes(*this);
    installStaticRoutes(*this);
    installRoomRoutes(*this);
    installGiftRoutes(*this);
    installCardsRoutes(*this);
    installAnchorRoutes(*this);
    installStoreRoutes(*this);
    installShareRoutes(*this);
    installMeRoutes(*this);
}

SandboxServer::~SandboxServer() = default;

qint64 SandboxServer::nowSeconds() const {
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

namespace {

const QString kPortsSection = QStringLiteral("ports");

// The probe gives the port up again when it goes out of scope, so the real endpoint can bind it
// afterwards.
bool portIsFree(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

} // namespace

bool SandboxServer::start(const QMap<QString, quint16> &ports) {
    // With a state file, each endpoint takes the port it had in the last run while that is free,
    // so addresses a client stored (the pictures of its watching history) stay good across
    // restarts. Ports the caller names are taken as they are.
    SandboxState &state = SandboxState::of(*this);
    const QJsonObject last = state.filePath().isEmpty() ? QJsonObject() : state.section(kPortsSection);
    // Picks a port in three steps: the caller's, even a 0, then the saved one if it is free, then
    // 0 for the system's choice. The range test comes before the cast because a saved 70000 would
    // wrap to 4464.
    auto portFor = [&](const QString &name) -> quint16 {
        if (ports.contains(name))
            return ports.value(name);
        const int before = last.value(name).toInt();
        return before > 0 && before <= 65535 && portIsFree(quint16(before)) ? quint16(before) : 0;
    };
    const quint16 http = m_http->listen(QHostAddress::LocalHost, portFor(QStringLiteral("http")));
    if (http == 0)
        return false;
    m_ports.insert(QStringLiteral("http"), http);
    // portFor() is not asked for this name, so a "social" port from the caller or the state file
    // has no effect.
    m_ports.insert(QStringLiteral("social"), http); // the outside apps' authorisation, on the API port
    if (!startHeartbeatServer(*this, portFor(QStringLiteral("heartbeat"))))
        return false;
    if (!startChatRelay(*this, portFor(QStringLiteral("chat"))))
        return false;
    if (!startPushServer(*this, portFor(QStringLiteral("push"))))
        return false;
    // Saved last, once the endpoints have started, because ports chosen by the system are known
    // only then.
    if (!state.filePath().isEmpty()) {
        state.setSection(kPortsSection, portsJson());
        state.save();
    }
    return true;
}

void SandboxServer::stop() {
    // The HTTP front's connections are its listeners' children: they go with them.
    for (QTcpServer *listener : m_http->servers())
        delete listener;
    if (HeartbeatServer *heartbeat = HeartbeatServer::of(*this))
        heartbeat->close();
    if (ChatRelay *relay = ChatRelay::of(*this))
        relay->close();
    PushServer::of(*this).close();
}

SandboxRequestLog &SandboxServer::requestLog() {
    return m_http->requestLog();
}

void SandboxServer::useStateFile(const QString &path, bool fresh) {
    SandboxState &state = SandboxState::of(*this);
    SandboxSessions &sessions = SandboxSessions::of(*this);
    const QString section = QStringLiteral("sessions");
    state.useFile(path, fresh);
    // This has to run before the first snapshot, which would otherwise overwrite the saved
    // sessions with the constructor's sample accounts.
    sessions.restore(state.section(section));
    // The lambda holds `section` by value because it is called again after this function has
    // returned.
    auto snapshot = [&state, &sessions, section] {
        state.setSection(section, sessions.toJson());
        state.save();
    };
    snapshot();
    // Sessions change only in requests that send something; other areas write through the
    // state's own setters, which the save after every request picks up.
    m_http->setAfterRequest([&state, snapshot](const SandboxRequest &request) {
        if (request.method == "GET" || request.method == "HEAD")
            state.save();
        else
            snapshot();
    });
}

QString SandboxServer::defaultStateFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/state.json");
}

QString SandboxServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(httpPort());
}

QJsonObject SandboxServer::portsJson() const {
    QJsonObject o;
    for (auto it = m_ports.cbegin(); it != m_ports.cend(); ++it)
        o.insert(it.key(), int(it.value()));
    return o;
}

// A missing resource or malformed JSON gives a null value, whose toArray() or toObject() is empty,
// so callers see no records rather than an error.
QJsonValue SandboxServer::sampleData(const QString &name) {
    QFile f(QStringLiteral(":/sandbox/data/%1.json").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return {};
}
