/*
 * Lets pending events run and grabs the main screen; a null picture fails the running test before
 * it matters whether there is a folder to write to.
 */
#include "ScreenshotSave.h"

#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

namespace zorvtest {

void saveScreenshot(const QString &name) {
    QCoreApplication::processEvents();
    const QPixmap shot = ui::Screen::mainScreen().grab();
    ASSERT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("ZORV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace zorvtest
