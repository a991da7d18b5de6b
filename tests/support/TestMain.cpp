// Shared main() of every test program: a widgets application (offscreen unless told
// otherwise) and a fresh temporary home for each test.
#include "TempHome.h"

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new zorvtest::TempHomeListener);
    return RUN_ALL_TESTS();
}
