// Shared main() of every test program: a widgets application (offscreen unless told
// otherwise), the hooks the client installs at start-up, a fresh temporary home for each test,
// and what a test left behind cleared after it.
#include "Leftovers.h"
#include "TempHome.h"
#include "app/AppDelegate.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zorv-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("zorv"));
    ::testing::InitGoogleTest(&argc, argv);
    // The player's overlay makes its chat bar once, with the first player view.
    AppDelegate::installPlayerHooks();
    ::testing::UnitTest::GetInstance()->listeners().Append(new zorvtest::TempHomeListener);
    ::testing::UnitTest::GetInstance()->listeners().Append(new zorvtest::LeftoversListener);
    return RUN_ALL_TESTS();
}
