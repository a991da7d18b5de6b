/*
 * Turns the command line into the state the rest of the client asks for: the services object, the
 * launch addresses accepted and a sentence for each one refused. The arguments first lose Qt's own
 * options, then go through QCommandLineParser, and SingleInstanceChannel judges each positional
 * one. The port getters read the stored object on each call, so they answer 0 or an empty string
 * until parse() has stored one.
 */
#include "app/LaunchOptions.h"

#include "app/router/SingleInstanceChannel.h"

#include <QCommandLineParser>
#include <QJsonDocument>

#include <algorithm>
#include <iterator>

namespace {

// Qt's own command-line options (the application object's, the widgets' and the X11 platform's),
// and whether each takes the next argument as its value. The application object takes them out of
// the command line, but main() reads it before that object exists: they are passed over here, so
// that they change nothing of what the program does. Qt takes "--name" as "-name", and a value
// joined by "=" as well for the styles and the QML debugger.
struct QtOption {
    // Without leading dashes, as the lookup compares it.
    const char *name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true},
    {"qwindowicon", true},     {"geometry", true},
    {"title", true},           {"icon", true},
    {"display", true},         {"name", true},
    {"visual", true},          {"session", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", false},  {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"testability", false},
    {"qdevel", false},         {"qdebug", false},
};

// Example: {"app", "-platform", "xcb", "--services", "{}"} becomes {"app", "--services", "{}"}. An
// option missing from the table stays, so the parser can accept or reject it.
QStringList withoutQtOptions(const QStringList &arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The program's name is kept whatever it looks like, since the parser skips the first
        // entry.
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        QStringView name = QStringView(argument).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool joined = equals >= 0;
        if (joined)
            name = name.left(equals);
        const auto *option =
            std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                         [&](const QtOption &o) { return name == QLatin1StringView(o.name); });
        if (option == std::end(kQtOptions)) {
            kept << argument;
            continue;
        }
        // "-style fusion" drops two arguments, "-style=fusion" one. With the value missing at the
        // end of the list, the extra step just ends the loop.
        if (option->takesValue && !joined)
            ++i;
    }
    return kept;
}

} // namespace

LaunchOptions &LaunchOptions::current() {
    static LaunchOptions options;
    return options;
}

// A rejected option leaves the earlier state untouched; a bad --services value leaves the services
// empty and the addresses as they were.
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
    // Unlike process(), parse() neither exits on an error nor acts on --help, so both are handled
    // here.
    if (!parser.parse(withoutQtOptions(arguments))) {
        if (error)
            *error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // Ends the process with exit code 0.
        parser.showHelp(0);
    }
    m_services = {};
    if (parser.isSet(servicesOpt)) {
        QJsonParseError jsonError{};
        const QJsonDocument doc = QJsonDocument::fromJson(parser.value(servicesOpt).toUtf8(), &jsonError);
        // Malformed text gives a null document, so this one test refuses it as well as valid JSON
        // of another kind, such as [8080].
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
        // A null string means accepted. The index counts refused addresses too.
        const QString refusal = SingleInstanceChannel::refusalOf(addresses.at(i), i);
        if (refusal.isNull())
            m_launchAddresses << addresses.at(i);
        else
            m_refusals << refusal;
    }
    return true;
}

// A missing name, a quoted "8080" or a fraction reads as 0. The range check comes before the cast,
// which would turn 70000 into 4464.
quint16 LaunchOptions::servicePort(const QString &name) const {
    const int port = m_services.value(name).toInt(0);
    return port > 0 && port <= 65535 ? quint16(port) : 0;
}

QString LaunchOptions::sandboxBaseUrl() const {
    const quint16 port = servicePort(QStringLiteral("http"));
    return port ? QStringLiteral("http://127.0.0.1:%1").arg(port) : QString();
}
