#pragma once

#include "app/router/ZVRouter.h"

#include <QMap>

#include <functional>

namespace ui {
class NavigationController;
class ViewController;
} // namespace ui

// The router's way into the app: the tab bar shell of the key window. Each screen is made
// by a factory that its own module installs; until then a titled placeholder stands in.
class ZVShellRouter : public ZVRouterShell {
public:
    using Screen = ZVRouteTarget::Screen;
    using Factory = std::function<ui::ViewController *(const ZVRouteTarget &target)>;

    // Installs the shell router as the router's shell (once, at start-up).
    static ZVShellRouter &install();

    void setScreenFactory(Screen screen, Factory factory) { m_factories.insert(screen, std::move(factory)); }
    // The room's id and the name it was opened by (empty when the opener knew none).
    void setLiveRoomPresenter(std::function<void(const QString &roomId, const QString &name)> presenter) {
        m_roomPresenter = std::move(presenter);
    }

    bool canRoute() const override;
    void showLiveRoom(const QString &roomId) override;
    void openLiveRoom(const ZVRouteTarget &target) override;
    void push(const ZVRouteTarget &target) override;

    // The placeholder a screen not built yet gets.
    static ui::ViewController *placeholderFor(const ZVRouteTarget &target);

private:
    ui::NavigationController *selectedNavigationController() const;

    QMap<Screen, Factory> m_factories;
    std::function<void(const QString &, const QString &)> m_roomPresenter;
};
