#include "sandbox/SandboxServer.h"

#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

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

bool SandboxServer::start(const QMap<QString, quint16> &ports) {
    const quint16 http = m_http->listen(QHostAddress::LocalHost, ports.value(QStringLiteral("http"), 0));
    if (http == 0)
        return false;
    m_ports.insert(QStringLiteral("http"), http);
    m_ports.insert(QStringLiteral("social"), http); // the outside apps' authorisation, on the API port
    if (!startHeartbeatServer(*this, ports.value(QStringLiteral("heartbeat"), 0)))
        return false;
    if (!startChatRelay(*this, ports.value(QStringLiteral("chat"), 0)))
        return false;
    if (!startPushServer(*this, ports.value(QStringLiteral("push"), 0)))
        return false;
    return true;
}

SandboxRequestLog &SandboxServer::requestLog() {
    return m_http->requestLog();
}

void SandboxServer::useStateFile(const QString &path, bool fresh) {
    SandboxState &state = SandboxState::of(*this);
    SandboxSessions &sessions = SandboxSessions::of(*this);
    const QString section = QStringLiteral("sessions");
    state.useFile(path, fresh);
    sessions.restore(state.section(section));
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
