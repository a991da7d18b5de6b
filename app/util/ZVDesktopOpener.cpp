/*
 * Opens a web address outside the app by starting xdg-open, or through QDesktopServices where
 * xdg-open is not found; other addresses are dropped silently. With xdg-open the call returns
 * before the outcome is known, and the process's signals report it later through the event loop.
 */
#include "app/util/ZVDesktopOpener.h"

#include "app/TipManager.h"
#include "app/router/ZVWebAddress.h"
#include "app/util/ZVLogging.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace ZVDesktopOpener {

void open(const QUrl &url) {
    if (!ZVWebAddress::isWebAddress(url))
        return;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            TipManager::showError(kNothingOpened);
        return;
    }
    // xdg-open may wait as long as the browser it started runs: the process is watched, never
    // waited for.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process](int code, QProcess::ExitStatus status) {
        // The exit code means something only after a normal exit, so a crash is tested for
        // separately.
        if (status != QProcess::NormalExit || code != 0) {
            qCDebug(lcApp, "xdg-open found nothing to open the address with (exit %d)", code);
            TipManager::showError(kNothingOpened);
        }
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        // After a failed start finished() never comes, so the toast and the clean-up happen here.
        // A crash does emit finished(), and handling it here too would show the toast twice.
        if (error != QProcess::FailedToStart)
            return;
        TipManager::showError(kNothingOpened);
        process->deleteLater();
    });
    // The address is passed as one argument, with no shell to interpret characters such as "&".
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
}

} // namespace ZVDesktopOpener
