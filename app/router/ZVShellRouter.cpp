/*
 * Opens route targets through the key window's tab bar shell. push looks up the factory registered
 * for the target's screen, falls back to a placeholder, and pushes the result onto the selected
 * tab's navigation stack. Live rooms take another path: showLiveRoom wraps its id in a target for
 * openLiveRoom, which calls the presenter if one is set and otherwise presents a placeholder over
 * the root controller. The window and tab are looked up afresh when needed rather than stored, so
 * a change of tab needs no update here.
 */
#include "app/router/ZVShellRouter.h"

#include "app/ZVNavigationController.h"
#include "app/router/ZVPlaceholderViewController.h"
#include "discovery/ZVDiscoveryScreens.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"

#include <QUrl>

// The static's initialiser runs once, so the discovery screens are installed once; a repeated call
// only sets the same shell again. The static holds its own share of the object, so the returned
// reference stays good even if the router is later given another shell.
ZVShellRouter &ZVShellRouter::install() {
    static std::shared_ptr<ZVShellRouter> shell = [] {
        auto router = std::make_shared<ZVShellRouter>();
        ZVDiscoveryScreens::installInRouter(*router);
        return router;
    }();
    ZVRouter::setShell(shell);
    return *shell;
}

// Gives null at any missing link: no key window, a root that is not a tab bar controller, or a
// selected tab that is not a navigation controller.
ui::NavigationController *ZVShellRouter::selectedNavigationController() const {
    ui::Window *window = ui::Application::shared().keyWindow();
    auto *tabs = window ? qobject_cast<ui::TabBarController *>(window->rootViewController()) : nullptr;
    return tabs ? qobject_cast<ui::NavigationController *>(tabs->selectedViewController()) : nullptr;
}

bool ZVShellRouter::canRoute() const {
    return selectedNavigationController() != nullptr;
}

void ZVShellRouter::push(const ZVRouteTarget &target) {
    ui::NavigationController *nav = selectedNavigationController();
    if (!nav)
        return;
    // For an unregistered screen value() gives an empty function, which tests false. A registered
    // factory that returns null does not fall back to the placeholder: nothing is pushed.
    const Factory factory = m_factories.value(target.screen);
    ui::ViewController *screen = factory ? factory(target) : placeholderFor(target);
    if (screen)
        nav->pushViewController(screen, target.animated);
}

void ZVShellRouter::showLiveRoom(const QString &roomId) {
    ZVRouteTarget target;
    target.screen = Screen::LiveRoom;
    target.id = roomId;
    openLiveRoom(target);
}

void ZVShellRouter::openLiveRoom(const ZVRouteTarget &room) {
    const QString &roomId = room.id;
    if (m_roomPresenter) {
        m_roomPresenter(roomId, room.title);
        return;
    }
    // Until the room presenter exists: a titled screen over the window with a way back.
    ui::Window *window = ui::Application::shared().keyWindow();
    ui::ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root)
        return;
    ZVRouteTarget target;
    target.screen = Screen::LiveRoom;
    target.id = roomId;
    auto *nav = new ZVNavigationController(placeholderFor(target));
    // The button belongs to a screen inside nav, so its action holds nav through a QPointer, which
    // owns nothing and reads null once nav is destroyed.
    nav->topViewController()->navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        QStringLiteral("关闭"), [nav = QPointer<ZVNavigationController>(nav)] {
            if (nav)
                nav->dismissViewControllerAnimated(true);
        }));
    root->presentViewController(nav, true);
}

ui::ViewController *ZVShellRouter::placeholderFor(const ZVRouteTarget &target) {
    const auto titled = [&](const QString &fallback) {
        return target.title.isEmpty() ? fallback : target.title;
    };
    switch (target.screen) {
    case Screen::LiveRoom:
        return new ZVPlaceholderViewController(QStringLiteral("ZVLivingRoomViewController"),
                                               QStringLiteral("直播间"), target.id);
    case Screen::Web:
        return new ZVPlaceholderViewController(QStringLiteral("ZVWebViewController"),
                                               QUrl(target.address).host(), target.address);
    case Screen::GameList:
        return new ZVPlaceholderViewController(QStringLiteral("ZVGameListController"),
                                               QStringLiteral("热门游戏"));
    case Screen::EventList:
        return new ZVPlaceholderViewController(QStringLiteral("ZVEventListController"),
                                               QStringLiteral("热门赛事"));
    case Screen::EventContent:
        return new ZVPlaceholderViewController(QStringLiteral("ZVEventContentViewController"),
                                               titled(QStringLiteral("赛事分类")), target.id);
    case Screen::Category:
        // The title is passed on without a fallback because targetForItem has already filled one
        // in for categories.
        return new ZVPlaceholderViewController(QStringLiteral("ZVCategoryController"), target.title,
                                               target.id);
    case Screen::GameDetail: {
        const QString name = target.record.value(QStringLiteral("game_name")).toString();
        return new ZVPlaceholderViewController(QStringLiteral("ZVGameDetailController"),
                                               name.isEmpty() ? QStringLiteral("游戏") : name, target.id);
    }
    case Screen::None:
        break;
    }
    return nullptr;
}
