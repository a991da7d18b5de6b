#include "app/LaunchHandOff.h"

#include "app/LaunchScreen.h"
#include "app/session/UserViewModel.h"
#include "app/util/AfterFirstFrame.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/system/Window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace launch {

namespace {

// The picture this run keeps. Its write and its removals run on Qt's pool one at a time, and a
// write of a picture drawn before a change writes nothing, so whatever order they run in, the last
// change leaves no picture.
struct KeptPicture {
    QMutex fileMutex;                // held while the file is written or removed
    std::atomic<quint64> changes{0}; // how often what the first frame shows changed in this run
    QString path;                    // set at the take-over, read on the main thread only
};

KeptPicture &keptPicture() {
    static auto *kept = new KeptPicture; // the pool may still run a job of it while statics go
    return *kept;
}

} // namespace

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
    KeptPicture &kept = keptPicture();
    kept.path = handOff.identity != 0 ? handOff.snapshotPath : QString();
    if (!handOff.snapshotCurrent && handOff.identity != 0) {
        QThreadPool::globalInstance()->start([picture = shellPicture(shell), path = handOff.snapshotPath,
                                              id = handOff.identity, drawnAt = kept.changes.load()] {
            KeptPicture &kept = keptPicture();
            const QMutexLocker lock(&kept.fileMutex);
            if (kept.changes.load() != drawnAt)
                return;
            if (!writeSnapshot(path, id, picture))
                qCWarning(lcApp, "could not keep the launch screen at %s", qPrintable(path));
        });
    }
    // The first frame is drawn for a user; whose it is may show in it.
    for (const QString &name :
         {UserViewModel::kNotification_DidLogin, UserViewModel::kNotification_DidLogout})
        NotificationCenter::defaultCenter().addObserver(
            shell, name, [](const Notification &) { launchPictureOutdated(); });
    if (QPointer<QWidget> screen = handOff.screen) {
        afterFirstFrame(shell, [screen] {
            if (screen) {
                screen->hide();
                screen->deleteLater();
            }
        });
    }
}

void launchPictureOutdated() {
    KeptPicture &kept = keptPicture();
    ++kept.changes;
    if (kept.path.isEmpty())
        return;
    QThreadPool::globalInstance()->start([path = kept.path] {
        const QMutexLocker lock(&keptPicture().fileMutex);
        // A link there goes, never what it points to; a folder is no picture and stays.
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT && errno != EISDIR)
            qCWarning(lcApp, "could not remove the launch screen at %s", qPrintable(path));
    });
}

} // namespace launch
