/*
 * Maps a jump record to a target by its exact jump type, then hands that target to the installed
 * shell. targetForItem never touches the shell, so a caller can ask where a record leads without
 * opening it. routeWithItem first asks the shell whether it can route and silently drops the jump
 * if not. The shell is shared state, null until setShell is called.
 */
#include "app/router/ZVRouter.h"

#include "app/router/ZVWebAddress.h"
#include "app/util/ZVLogging.h"

#include <QDebug>
#include <QStringList>

namespace {

std::shared_ptr<ZVRouterShell> &installedShell() {
    static std::shared_ptr<ZVRouterShell> shell;
    return shell;
}

using Kind = ZVJumpItemProtocol::JumpRecordKind;

ZVRouteTarget webTarget(const ZVJumpItemProtocol &item) {
    ZVRouteTarget t;
    if (item.offersUrl()) {
        // A record with a url field still uses jump_id first and falls back to url only when
        // jump_id is null or empty. A record without the field has jump_id alone and opens
        // unanimated.
        t.address = !item.jump_id().isEmpty() ? item.jump_id() : item.url();
        t.animated = true;
    } else {
        t.address = item.jump_id();
        t.animated = false;
    }
    // Launch addresses and pushes come from outside; the browser sends the session headers,
    // so only real web pages may reach it.
    if (!ZVWebAddress::isWebAddress(t.address)) {
        qCDebug(lcApp, "router: refused a web page jump to an address that is not http or https");
        // The default target has Screen::None, so routeWithItem opens nothing.
        return {};
    }
    t.screen = ZVRouteTarget::Screen::Web;
    return t;
}

} // namespace

// Looks at the type alone: a web page jump whose address is refused passes here, yet targetForItem
// leads it nowhere.
bool ZVRouter::checkJumpItem(const ZVJumpItemProtocol &item) {
    return ZVJumpType::all().contains(item.jump_type());
}

ZVRouteTarget ZVRouter::targetForItem(const ZVJumpItemProtocol &item) {
    using Screen = ZVRouteTarget::Screen;
    const QString type = item.jump_type();
    ZVRouteTarget t;
    if (type.isNull())
        return t;
    if (type == ZVJumpType::kWebPage)
        return webTarget(item);
    if (type == ZVJumpType::kLiveRoom) {
        t.screen = Screen::LiveRoom;
        t.id = item.jump_id();
        t.title = item.jumpRoomName();
    } else if (type == ZVJumpType::kGameList) {
        t.screen = Screen::GameList;
    } else if (type == ZVJumpType::kEventList) {
        t.screen = Screen::EventList;
    } else if (type == ZVJumpType::kEventContent) {
        t.screen = Screen::EventContent;
        t.id = item.jump_id();
        const Kind kind = item.jumpRecordKind();
        if (kind == Kind::Event || kind == Kind::Feed)
            t.title = item.jumpTitle();
    } else if (type == ZVJumpType::kCategory) {
        t.screen = Screen::Category;
        t.id = item.jump_id();
        const Kind kind = item.jumpRecordKind();
        const QString title = item.jumpTitle();
        // The title of an Event record is not used here, so it gets the fallback, as does a Feed,
        // Category or Game record whose title is empty.
        const bool titled = kind == Kind::Category || kind == Kind::Feed || kind == Kind::Game;
        t.title = titled && !title.isEmpty() ? title : QStringLiteral("普通分类");
    } else if (type == ZVJumpType::kGameDetail) {
        t.screen = Screen::GameDetail;
        t.id = item.jump_id();
        t.record = item.jumpRecordJson();
    }
    return t;
}

void ZVRouter::routeWithItem(const ZVJumpItemProtocol &item) {
    ZVRouterShell *target = shell();
    if (!target || !target->canRoute())
        return;
    const ZVRouteTarget t = targetForItem(item);
    switch (t.screen) {
    case ZVRouteTarget::Screen::None:
        return;
    case ZVRouteTarget::Screen::LiveRoom:
        target->openLiveRoom(t);
        return;
    default:
        target->push(t);
        return;
    }
}

void ZVRouter::setShell(std::shared_ptr<ZVRouterShell> shell) {
    installedShell() = std::move(shell);
}

ZVRouterShell *ZVRouter::shell() {
    // The pointer is borrowed: a later setShell can destroy the object behind it.
    return installedShell().get();
}
