// main() of the rules' program: a core application only. No window system is loaded, so the
// program runs without a display or QT_QPA_PLATFORM, and a rule that made a widget would abort it.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
