/*
 * Runs Xvfb as a child process, reads the display number it prints and lets xwininfo prove that
 * the display answers before start() reports success. The environment made from that number can be
 * given to failuresOfThisProgram(), which runs this same test binary again and judges it by exit
 * state and output.
 */
#include "XServer.h"

#include <QCoreApplication>
#include <QTest>

namespace zorvtest {

XServer::~XServer() {
    m_xvfb.terminate();
    m_xvfb.waitForFinished();
}

bool XServer::start() {
    // Other X servers start and stop on the same machine (other test programs, other runs): a
    // display is used only once it answers, and a server that does not gets one more try.
    for (int attempt = 0; attempt < 2; ++attempt)
        if (startOnce())
            return true;
    return false;
}

bool XServer::startOnce() {
    // Reached by a repeated start() and by the second attempt after a silent server; QProcess does
    // not start a process while its last one runs.
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.kill();
        m_xvfb.waitForFinished();
    }
    m_display.clear();
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    const QString screen = QStringLiteral("%1x%2x24").arg(m_size.width()).arg(m_size.height());
    m_xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    // Waiting for a whole line keeps a half-written number from being read.
    if (!m_xvfb.waitForStarted() || !QTest::qWaitFor([&] { return m_xvfb.canReadLine(); }, 20000)) {
        m_errors += QStringLiteral("Xvfb did not start: %1\n")
                        .arg(QString::fromLocal8Bit(m_xvfb.readAllStandardError()));
        return false;
    }
    // The line "7" gives the display name ":7".
    m_display = QStringLiteral(":") + QString::fromLatin1(m_xvfb.readLine()).trimmed();
    if (QTest::qWaitFor([&] { return xwininfo({"-root"}).has_value(); }, 5000))
        return true;
    m_errors += QStringLiteral("X server on %1 does not answer: %2\n")
                    .arg(m_display, QString::fromLocal8Bit(m_xvfb.readAllStandardError()));
    return false;
}

QProcessEnvironment XServer::environment(QProcessEnvironment env) const {
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

std::optional<QString> XServer::xwininfo(const QStringList &arguments) const {
    QProcess info;
    info.setProcessEnvironment(environment());
    info.start(QStringLiteral("xwininfo"), arguments);
    // waitForFinished() is also false when the program could not be started, so a missing xwininfo
    // gives no value either.
    if (!info.waitForFinished() || info.exitStatus() != QProcess::NormalExit || info.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(info.readAllStandardOutput());
}

QString failuresOfThisProgram(const QProcessEnvironment &env, const QString &gtestFilter) {
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter});
    const bool finished = run.waitForFinished(120000);
    // Read however the run ended: one that exceeds 120 seconds still hands back what it printed so
    // far.
    const QString output = QString::fromLocal8Bit(run.readAll());
    // Skipped tests leave the exit code at 0, so the output is searched for them; a run that
    // skipped something does not count as passed.
    if (finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
        !output.contains(QLatin1String("[  SKIPPED ]")) && output.contains(QLatin1String("[  PASSED  ]")))
        return {};
    // An empty string means success to the caller, so a silent failure needs words of its own.
    return output.isEmpty() ? QStringLiteral("no output") : output;
}

} // namespace zorvtest
