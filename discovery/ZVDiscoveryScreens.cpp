/*
 * Gives the router one factory for each discovery screen. A factory turns a route target into a
 * new controller, sets the title where the target supplies one, and returns it under a fixed
 * object name. The list screens take nothing from the target.
 */
#include "discovery/ZVDiscoveryScreens.h"

#include "app/net/ZVJSONMapper.h"
#include "app/router/ZVShellRouter.h"
#include "discovery/ZVCategoryController.h"
#include "discovery/ZVEventContentViewController.h"
#include "discovery/ZVEventListController.h"
#include "discovery/ZVGameDetailController.h"
#include "discovery/ZVGameListController.h"

namespace {
template <class Screen> ui::ViewController *named(Screen *screen, const char *name) {
    screen->setObjectName(QString::fromLatin1(name));
    return screen;
}
} // namespace

void ZVDiscoveryScreens::installInRouter(ZVShellRouter &router) {
    using S = ZVShellRouter::Screen;
    router.setScreenFactory(S::GameList, [](const ZVRouteTarget &) {
        return named(new ZVGameListController, "ZVGameListController");
    });
    router.setScreenFactory(S::EventList, [](const ZVRouteTarget &) {
        return named(new ZVEventListController, "ZVEventListController");
    });
    router.setScreenFactory(S::EventContent, [](const ZVRouteTarget &target) {
        auto *screen = new ZVEventContentViewController(target.id);
        // Set before the view loads, so the controller finds a title and leaves it alone.
        screen->setTitle(target.title.isEmpty() ? QStringLiteral("赛事分类") : target.title);
        return named(screen, "ZVEventContentViewController");
    });
    router.setScreenFactory(S::Category, [](const ZVRouteTarget &target) {
        auto *screen = new ZVCategoryController(target.id);
        screen->setTitle(target.title);
        return named(screen, "ZVCategoryController");
    });
    router.setScreenFactory(S::GameDetail, [](const ZVRouteTarget &target) {
        // The tapped record's JSON form, read as a game (fields of the same names carry over).
        auto game = ZVJSONMapper::modelWithJSON<GameItem>(target.record);
        // Only a null id is filled from the target; an id that is present but empty stays. A null
        // game skips this and is still passed on, as the controller then falls back to its default
        // title and an empty id.
        if (game && game->jump_id().isNull())
            game->setJump_id(target.id);
        return named(new ZVGameDetailController(game), "ZVGameDetailController");
    });
}
