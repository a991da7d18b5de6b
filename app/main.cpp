#include "app/AppResources.h"
#include "app/LaunchOptions.h"
#include "app/ZVTabBarController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QApplication>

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
    initAppResources();

    // The phone's screen with the tab bar shell as its root.
    auto *window = new ui::Window;
    ui::Application::shared().setDelegateWindow(window);
    window->setRootViewController(new ZVTabBarController(window));
    window->makeKeyAndVisible();
    return app.exec();
}
