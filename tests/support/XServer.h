#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorvtest {

// An X server of a test's own (Xvfb, 1280x1024 at 24 bits unless told, no TCP), for a program
// run on a real display: stopped with the object.
class XServer {
public:
    XServer() = default;
    // A screen of `size` (the phone window at twice the pixels is 750 x 1334).
    explicit XServer(QSize size) : m_size(size) {}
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

    QSize m_size{1280, 1024};
    QProcess m_xvfb;
    QString m_display;
    QString m_errors;
};

// This test program run again with `env` (an X server's, say), only its tests that `gtestFilter`
// names: an empty answer when all of them passed, else what the run printed.
QString failuresOfThisProgram(const QProcessEnvironment &env, const QString &gtestFilter);

} // namespace zorvtest
