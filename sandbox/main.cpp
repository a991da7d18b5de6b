// zorv-sandbox: the stand-in service on loopback. Prints the ports it took as one JSON line.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstdio>

// Exit codes tell a caller what failed: 2 for a malformed --port, 1 when the ports cannot be
// taken, otherwise what the event loop returns.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorv-sandbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in service for the zorv client (loopback only)."));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"),
                               QStringLiteral("Port for one endpoint, as NAME=PORT (http=8080). Repeatable."),
                               QStringLiteral("name=port"));
    // The help text asks for the data location here, and that path contains the application name,
    // so setApplicationName has to come first.
    QCommandLineOption dataOpt(
        QStringLiteral("data"),
        QStringLiteral("Folder of the state file (default: %1).")
            .arg(QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))),
        QStringLiteral("folder"));
    QCommandLineOption freshOpt(
        QStringLiteral("fresh"),
        QStringLiteral("Start from a fresh state (the sample user, nobody logged in); "
                       "it replaces the stored one."));
    QCommandLineOption logOpt(QStringLiteral("log"),
                              QStringLiteral("Print one line per request on standard error: method, path, "
                                             "status, time."));
    parser.addOptions({portOpt, dataOpt, freshOpt, logOpt});
    parser.process(app);

    QMap<QString, quint16> ports;
    for (const QString &spec : parser.values(portOpt)) {
        const QStringList kv = spec.split(QLatin1Char('='));
        bool ok = false;
        // value(1) gives an empty string when there is no "=", so the conversion fails instead of
        // reading past the list. "http=80=1" splits into three parts and is refused too. The range
        // check comes before the cast to quint16, where 65536 would turn into 0.
        const uint port = kv.value(1).toUInt(&ok);
        if (kv.size() != 2 || !ok || port > 65535) {
            std::fprintf(stderr, "zorv-sandbox: bad --port %s (want NAME=PORT)\n", qPrintable(spec));
            return 2;
        }
        // A name given twice keeps its last port.
        ports.insert(kv[0], quint16(port));
    }

    SandboxServer server;
    const QString stateFile = parser.isSet(dataOpt)
                                  ? QDir(parser.value(dataOpt)).filePath(QStringLiteral("state.json"))
                                  : SandboxServer::defaultStateFile();
    // State and logging are set up before start(), so the first request already meets both.
    server.useStateFile(stateFile, parser.isSet(freshOpt));
    server.http().setConsoleLog(parser.isSet(logOpt));
    if (!server.start(ports)) {
        std::fprintf(stderr, "zorv-sandbox: could not listen on the requested ports\n");
        return 1;
    }
    std::printf("%s\n", QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact).constData());
    // Standard output into a pipe is buffered and exec() does not return while serving, so without
    // the flush a reader would wait for the ports in vain.
    std::fflush(stdout);
    return app.exec();
}
