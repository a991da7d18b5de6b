// zorv-sandbox: the stand-in service on loopback. Prints the ports it took as one JSON line.
#include "sandbox/SandboxServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorv-sandbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in service for the zorv client (loopback only)."));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"),
                               QStringLiteral("Port for one endpoint, as NAME=PORT (http=8080). Repeatable."),
                               QStringLiteral("name=port"));
    parser.addOption(portOpt);
    parser.process(app);

    QMap<QString, quint16> ports;
    for (const QString &spec : parser.values(portOpt)) {
        const QStringList kv = spec.split(QLatin1Char('='));
        bool ok = false;
        const uint port = kv.value(1).toUInt(&ok);
        if (kv.size() != 2 || !ok || port > 65535) {
            std::fprintf(stderr, "zorv-sandbox: bad --port %s (want NAME=PORT)\n", qPrintable(spec));
            return 2;
        }
        ports.insert(kv[0], quint16(port));
    }

    SandboxServer server;
    if (!server.start(ports)) {
        std::fprintf(stderr, "zorv-sandbox: could not listen on the requested ports\n");
        return 1;
    }
    std::printf("%s\n", QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return app.exec();
}
