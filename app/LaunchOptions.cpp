#include "app/LaunchOptions.h"

#include "app/router/SingleInstanceChannel.h"

#include <QCommandLineParser>
#include <QJsonDocument>

LaunchOptions &LaunchOptions::current() {
    static LaunchOptions options;
    return options;
}

bool LaunchOptions::parse(const QStringList &arguments, QString *error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Game live-streaming client."));
    parser.addHelpOption();
    QCommandLineOption servicesOpt(
        QStringLiteral("services"),
        QStringLiteral("Ports of the stand-in service, as the JSON line it prints."), QStringLiteral("json"));
    parser.addOption(servicesOpt);
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QStringLiteral("Launch address (vantoktv://...)."));
    if (!parser.parse(arguments)) {
        if (error)
            *error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
    m_services = {};
    if (parser.isSet(servicesOpt)) {
        QJsonParseError jsonError{};
        const QJsonDocument doc = QJsonDocument::fromJson(parser.value(servicesOpt).toUtf8(), &jsonError);
        if (!doc.isObject()) {
            if (error)
                *error = QStringLiteral("--services wants a JSON object like {\"http\":8080}");
            return false;
        }
        m_services = doc.object();
    }
    m_launchAddresses.clear();
    m_refusals.clear();
    const QStringList addresses = parser.positionalArguments();
    for (int i = 0; i < addresses.size(); ++i) {
        const QString refusal = SingleInstanceChannel::refusalOf(addresses.at(i), i);
        if (refusal.isNull())
            m_launchAddresses << addresses.at(i);
        else
            m_refusals << refusal;
    }
    return true;
}

quint16 LaunchOptions::servicePort(const QString &name) const {
    const int port = m_services.value(name).toInt(0);
    return port > 0 && port <= 65535 ? quint16(port) : 0;
}

QString LaunchOptions::sandboxBaseUrl() const {
    const quint16 port = servicePort(QStringLiteral("http"));
    return port ? QStringLiteral("http://127.0.0.1:%1").arg(port) : QString();
}
