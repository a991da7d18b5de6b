#pragma once

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class AnchorItem;
class RCRichMessage;
class ZVLivingRoomViewController;
class QWidget;

// Where the room screen meets the room interaction and user-centre screens that live outside
// the room: each is installed by its own module at start-up. The room works without any of
// them: no gift panel, no flash display, and the avatar tap opens nothing.
struct ZVLivingRoomHooks {
    // Shows the portrait gift panel over the room (ZVPortraitGiftView showWithModel) and gives
    // it back; the room closes it with dismissGiftView when it turns to landscape.
    std::function<QWidget *(ZVLivingRoomViewController *room)> showPortraitGiftView;
    std::function<void(QWidget *panel)> dismissGiftView;

    // The gift flash display (GiftFlashPanelView), made once the chat room is joined, and a
    // gift line that asks to flash (addFlashMessage then checkFlahMessage).
    std::function<QWidget *(ZVLivingRoomViewController *room)> makeGiftFlashPanel;
    std::function<void(QWidget *panel, const std::shared_ptr<RCRichMessage> &line)> addFlashMessage;

    // The anchor page (ZVAnchorViewController showAnchor:in:animated:) for the banner's avatar.
    std::function<void(const std::shared_ptr<AnchorItem> &anchor)> showAnchorPage;
    // Whether a screen is the anchor page (the window's tap pops it).
    std::function<bool(const QObject *screen)> isAnchorPage;

    // The banner's follow button (ZVFollowButton) and how it takes the room's anchor (setAnchorItem:);
    // without them the banner has no follow button.
    std::function<QWidget *()> makeFollowButton;
    std::function<void(QWidget *button, const std::shared_ptr<AnchorItem> &anchor)> bindFollowButton;

    static ZVLivingRoomHooks &shared() {
        static ZVLivingRoomHooks hooks;
        return hooks;
    }
};
