#include "app/LaunchHandOff.h"

#include "app/LaunchScreen.h"
#include "app/util/AfterFirstFrame.h"
#include "app/util/ZVLogging.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/system/Window.h"

#include <QPointer>
#include <QThreadPool>

namespace launch {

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
