#include "app/LaunchOptions.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("zorv"));

    QString error;
    if (!LaunchOptions::current().parse(QCoreApplication::arguments(), &error)) {
        std::fprintf(stderr, "zorv: %s\n", qPrintable(error));
        return 2;
    }

    // The phone's screen: 375 x 667 points in portrait.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zorv"));
    window.setFixedSize(375, 667);
    auto *layout = new QVBoxLayout(&window);
    auto *placeholder = new QLabel(QStringLiteral("Zorv 直播"), &window);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder);
    window.show();
    return app.exec();
}
