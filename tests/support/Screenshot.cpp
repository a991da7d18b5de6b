#include "Screenshot.h"

#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

namespace zorvtest {

bool saveScreenshot(const QString &name) {
    QCoreApplication::processEvents();
    const QPixmap shot = ui::Screen::mainScreen().grab();
    if (shot.isNull())
        return false;
    const QString dir = qEnvironmentVariable("ZORV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace zorvtest
