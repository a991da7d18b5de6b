#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorvtest {

// An X server of a test's own (Xvfb, 1280x1024 at 24 bits, no TCP), for a program run on a
// real display: stopped with the object.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts it (again, when it runs) and waits until it answers; false, with why in errors(),
    // when none did.
    bool start();
    // Its name for DISPLAY (":N"); empty while none runs.
    QString display() const { return m_display; }
    // `env` with DISPLAY naming it and Qt's platform set to X11.
    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const;
    QString errors() const { return m_errors; }
    // What xwininfo prints on the display, or nothing when it could not ask it.
    std::optional<QString> xwininfo(const QStringList &arguments) const;

private:
    bool startOnce();

    QProcess m_xvfb;
    QString m_display;
    QString m_errors;
};

// This test program run again with `env` (an X server's, say), only its tests that `gtestFilter`
// names: an empty answer when all of them passed, else what the run printed.
QString failuresOfThisProgram(const QProcessEnvironment &env, const QString &gtestFilter);

} // namespace zorvtest
