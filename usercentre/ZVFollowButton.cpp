/*
 * Keeps the button's look in step with the follow state of its bound record. A press passes the
 * login check and AnchorFollow's confirmation before followAction sends the call, and the look
 * changes only once that call has succeeded. Two notifications also redraw it: an announced record
 * with the same id replaces the bound one, and a login makes the button fetch the follow state and
 * announce it.
 */
#include "usercentre/ZVFollowButton.h"

#include "app/session/AnchorItem.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIImage+Util.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Images.h"
#include "player/RoomScreenState.h"
#include "room/ZVLivingRoomViewController.h"
#include "usercentre/AnchorResources.h"
#include "usercentre/AnchorViewModel.h"
#include "usercentre/ZVLoginPanelViewController.h"

#include <QPointer>

ZVFollowButton::ZVFollowButton(QWidget *parent) : ui::Button(parent) {
    commonInit();
}

void ZVFollowButton::commonInit() {
    initAnchorResources();
    setPixelFont(16);
    setTitleColor(Qt::white);
    setIsFollowed(false);
    connect(this, &ui::Button::touchUpInside, this, &ZVFollowButton::selfClick);
    NotificationCenter::defaultCenter().addObserver(this, kNotification_AnchorInfoUpdate,
                                                    [this](const Notification &n) { anchorItemUpdate(n); });
    NotificationCenter::defaultCenter().addObserver(this, UserViewModel::kNotification_DidLogin,
                                                    [this](const Notification &) { userDidLogin(); });
}

// Changes only the flag and the look; neither the record nor the service is touched. The insets
// hold icon and title apart, and the followed look has no icon, so it clears them.
void ZVFollowButton::setIsFollowed(bool followed) {
    m_isFollowed = followed;
    if (followed) {
        setImage({});
        setTitle(QStringLiteral("已关注"));
        setBackgroundImage(UIImageUtil::imageWithColor(kFollowedColor));
        setTitleEdgeInsets({});
        setImageEdgeInsets({});
    } else {
        setImage(ui::imageNamed(QStringLiteral("room_follow_add")));
        setTitle(QStringLiteral("关注"));
        setBackgroundImage(UIImageUtil::imageWithColor(kFollowColor));
        setTitleEdgeInsets(QMarginsF(3, 0, 0, 0));
        setImageEdgeInsets(QMarginsF(0, 0, 3, 0));
    }
    update();
}

// A null item shows the unfollowed look. Rebinding leaves m_isBusying alone, so presses are
// ignored until a call sent for the earlier anchor has returned.
void ZVFollowButton::setAnchorItem(const std::shared_ptr<AnchorItem> &item) {
    m_anchorItem = item;
    setIsFollowed(item && item->followed());
}

void ZVFollowButton::resizeEvent(QResizeEvent *e) {
    ui::Button::resizeEvent(e);
    setCornerRadius(height() / 2.0); // a capsule at every size
}

ui::ViewController *ZVFollowButton::loginHostController() {
    if (ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom())
        return room;
    return ui::Application::shared().rootViewController();
}

void ZVFollowButton::selfClick() {
    if (!UserViewModel::sharedInstance().isLogin()) {
        if (ui::ViewController *host = loginHostController()) {
            ZVLoginPanelViewController::showOnViewController(host);
            RoomScreenState::shared().setLoginPanelUp(true);
        }
        // The press is used up by the login: the follow isn't sent afterwards, and the user has to
        // press again.
        return;
    }
    if (m_isBusying || !m_anchorItem)
        return;
    AnchorFollow::followOrConfirmUnfollow(m_isFollowed, this, [this] { followAction(); });
}

void ZVFollowButton::followAction() {
    // Tested again because selfClick's test ran before the confirmation, and a call may have
    // started since.
    if (m_isBusying)
        return;
    const std::shared_ptr<AnchorItem> sentFor = m_anchorItem;
    m_isBusying = AnchorFollow::send(sentFor, false, this, [this, sentFor](bool ok) {
        m_isBusying = false;
        // A button rebound to another anchor meanwhile keeps showing that one.
        if (ok && m_anchorItem == sentFor)
            setIsFollowed(sentFor->followed());
    });
}

void ZVFollowButton::userDidLogin() {
    const QString id = m_anchorItem ? AnchorFollow::followId(*m_anchorItem) : QString();
    if (id.isEmpty() || !UserViewModel::sharedInstance().isLogin())
        return;
    // Its answer goes with the button.
    auto *anchor = new AnchorViewModel(id, this);
    anchor->loadDataWith([this, anchor, id](const std::optional<ZVError> &error) {
        // Deferred, since this callback belongs to the view model being deleted.
        anchor->deleteLater();
        const std::shared_ptr<AnchorItem> fetched = anchor->item();
        // Ids are compared here, not pointers: a newer record of the same anchor still takes the
        // answer, while a button rebound from anchor A to anchor B drops A's.
        if (error || !fetched || !m_anchorItem || AnchorFollow::followId(*m_anchorItem) != id)
            return;
        // Written into the bound record, so other holders of that object see the new values before
        // the announcement goes out.
        m_anchorItem->setFollowed(fetched->followed());
        m_anchorItem->setFollow_number(fetched->follow_number());
        setIsFollowed(m_anchorItem->followed());
        postAnchorInfoUpdate(m_anchorItem);
    });
}

// The announced record may be a different object for the same anchor, hence the comparison by id.
// An empty id matches nothing; otherwise two records without ids would pass as one anchor.
void ZVFollowButton::anchorItemUpdate(const Notification &notification) {
    const std::shared_ptr<AnchorItem> item = anchorOfNotification(notification);
    if (!item || !m_anchorItem || item->id().isEmpty() || item->id() != m_anchorItem->id())
        return;
    setAnchorItem(item);
}
