#pragma once

#include "app/router/ZVJumpItemProtocol.h"
#include "app/router/ZVJumpType.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

// Where a jump record leads: which screen, with which id, title and animation.
struct ZVRouteTarget {
    enum class Screen { None, LiveRoom, Web, GameList, EventList, EventContent, Category, GameDetail };
    Screen screen = Screen::None;
    QString id;         // room, event or category id
    QString title;      // null: the screen picks its own; a live room: the name it was opened by
    QString address;    // web page
    QJsonObject record; // game detail: the opening record's JSON form
    bool animated = true;
};

// What the router drives: the tab bar shell of the key window. The application installs
// it once the shell exists; before that routing does nothing.
class ZVRouterShell {
public:
    virtual ~ZVRouterShell() = default;
    // The key window's root is a tab bar controller whose selected tab is a navigation controller.
    virtual bool canRoute() const = 0;
    // Opens the live room over the window; the navigation stack is left alone.
    virtual void showLiveRoom(const QString &roomId) = 0;
    // The same, with the name the record knew the room by (the target's title), for a shell that
    // shows it while the room loads.
    virtual void openLiveRoom(const ZVRouteTarget &target) { showLiveRoom(target.id); }
    // Pushes the screen onto the selected tab's navigation stack.
    virtual void push(const ZVRouteTarget &target) = 0;
};

// Opens the screen of a jump record. Main thread only; reports nothing.
class ZVRouter {
public:
    // Which type leads where: ZVJumpType.
    static bool checkJumpItem(const ZVJumpItemProtocol &item);
    static void routeWithItem(const ZVJumpItemProtocol &item);

    // The screen a record leads to, without opening it (Screen::None: nowhere).
    static ZVRouteTarget targetForItem(const ZVJumpItemProtocol &item);

    static void setShell(std::shared_ptr<ZVRouterShell> shell);
    static ZVRouterShell *shell();
};
