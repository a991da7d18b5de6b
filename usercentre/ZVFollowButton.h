#pragma once

#include "platform/ui/views/Button.h"

#include <memory>

class AnchorItem;
struct Notification;
namespace ui {
class ViewController;
}

// A capsule that follows or unfollows the anchor it is bound to. It asks for a login first, confirms
// an unfollow, sends one call at a time, moves the record's follower count and announces the change;
// every follow button bound to the same anchor redraws from the announcement.
class ZVFollowButton : public ui::Button {
    Q_OBJECT
public:
    static inline const QColor kFollowColor = QColor(246, 146, 0);
    static inline const QColor kFollowedColor = QColor(186, 186, 186);

    explicit ZVFollowButton(QWidget *parent = nullptr);

    bool isFollowed() const { return m_isFollowed; }
    void setIsFollowed(bool followed);
    bool isBusying() const { return m_isBusying; }
    std::shared_ptr<AnchorItem> anchorItem() const { return m_anchorItem; }
    void setAnchorItem(const std::shared_ptr<AnchorItem> &item);

    void selfClick();

    // Where a login asked for by a room-side control goes: over the live room screen when one is
    // shown, else over the application's root screen.
    static ui::ViewController *loginHostController();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void commonInit();
    void followAction();
    void anchorItemUpdate(const Notification &notification);
    // What it showed before a login was the visitor's: the user's own follow comes from the service.
    void userDidLogin();

    bool m_isFollowed = false;
    bool m_isBusying = false;
    std::shared_ptr<AnchorItem> m_anchorItem;
};
