#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the command line told the client: where the stand-in service listens (the JSON line
// zorv-sandbox prints) and any launch addresses.
class LaunchOptions {
public:
    static LaunchOptions &current();

    // Parses the arguments (argv[0] included), passing over Qt's own options (-platform NAME,
    // -qwindowgeometry GEOMETRY, ...). Returns false with a message on bad input.
    bool parse(const QStringList &arguments, QString *error = nullptr);

    QJsonObject services() const { return m_services; }
    quint16 servicePort(const QString &name) const;
    // http://127.0.0.1:PORT of the stand-in service's HTTP API, or empty when none was given.
    QString sandboxBaseUrl() const;
    // The launch addresses one start takes (SingleInstanceChannel's limits), and a sentence
    // for each one it refused.
    QStringList launchAddresses() const { return m_launchAddresses; }
    QStringList refusedLaunchAddresses() const { return m_refusals; }

private:
    QJsonObject m_services;
    QStringList m_launchAddresses;
    QStringList m_refusals;
};
