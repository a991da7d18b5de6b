#include "app/LaunchHandOff.h"

#include "app/LaunchScreen.h"
#include "app/util/AfterFirstFrame.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/FileUtil.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/system/Window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <sys/stat.h>

namespace launch {

bool writeSnapshot(const QString &path, quint64 identity, const QImage &image) {
    const QByteArray file = identity != 0 ? snapshotFile(identity, image) : QByteArray();
    if (file.isEmpty() || !FileUtil::ensurePrivateDir(QFileInfo(path).absolutePath()))
        return false;
    // A folder there cannot be renamed over; it is no picture, and the cache is the program's.
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISDIR(entry.st_mode))
        QDir(path).removeRecursively();
    FileUtil::removeStaleTemporaries(path);
    return FileUtil::writeFileAtomically(path, file);
}

void placeShellAtLaunchScreen(const HandOff &handOff) {
    if (handOff.screen)
        ui::Screen::mainScreen().move(handOff.screen->pos());
}

QImage shellPicture(QWidget *shell) {
    ui::StatusBar &strip = ui::StatusBar::shared();
    const bool stripShown = !strip.isHidden();
    strip.hide();
    QImage picture = shell->grab().toImage();
    strip.setVisible(stripShown);
    return picture;
}

void takeOverFromLaunchScreen(QWidget *shell, const HandOff &handOff) {
    if (!handOff.snapshotCurrent && handOff.identity != 0) {
        QThreadPool::globalInstance()->start(
            [picture = shellPicture(shell), path = handOff.snapshotPath, id = handOff.identity] {
                if (!writeSnapshot(path, id, picture))
                    qCWarning(lcApp, "could not keep the launch screen at %s", qPrintable(path));
            });
    }
    if (QPointer<QWidget> screen = handOff.screen) {
        afterFirstFrame(shell, [screen] {
            if (screen) {
                screen->hide();
                screen->deleteLater();
            }
        });
    }
}

} // namespace launch
