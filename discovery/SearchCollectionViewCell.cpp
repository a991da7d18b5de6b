/*
 * Shows one search hit, an anchor with an optional room, and lets the user follow or unfollow from
 * the cell. setItem fills the views from the hit; follow flips the button at once, sends the call,
 * and settles the record and the button when the reply comes. The set of calls under way is shared
 * by all cells, because a cell may be showing another hit by then, and two cells may show the same
 * anchor.
 */
#include "discovery/SearchCollectionViewCell.h"

#include "app/TipManager.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserItem.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIView+Util.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "usercentre/ZVLoginPanelViewController.h"

#include <QSet>
#include <QUrl>

namespace {

// The anchors whose follow call is under way, whichever cell shows them.
QSet<const SearchMasterItem *> &pendingFollows() {
    // Holds plain addresses; the reply handlers keep the record alive, so an address cannot pass
    // to another record while it is in the set.
    static QSet<const SearchMasterItem *> pending;
    return pending;
}

QString currentUserId() {
    const auto all = UserViewModel::sharedInstance().curUserAll();
    return all && all->user() ? all->user()->id() : QString();
}

} // namespace

SearchCollectionViewCell::SearchCollectionViewCell(QWidget *parent) : ui::CollectionViewCell(parent) {
    initUI();
}

void SearchCollectionViewCell::initUI() {
    setBackgroundColor(Qt::white);
    m_selBtn = new ui::Button(contentView());
    m_selBtn->setImage(ui::imageNamed(QStringLiteral("search_follow")));
    m_selBtn->setImage(ui::imageNamed(QStringLiteral("search_followed")), ui::ControlState::Selected);
    connect(m_selBtn, &ui::Button::touchUpInside, this, &SearchCollectionViewCell::follow);
    m_headImageView =
        new ui::ImageView(ui::imageNamed(QStringLiteral("default_img_round_100")), contentView());
    m_headImageView->setCircular(true);
    m_headImageView->setContentMode(ui::ContentMode::AspectFill);
    m_livImageView =
        new ui::ImageView(ui::imageNamed(QStringLiteral("room_livehost_playing")), contentView());
    // A child of the live strip, so showing or hiding the strip in setItem takes the text along.
    m_livLabel = new ui::Label(QStringLiteral("直播中"), m_livImageView);
    m_livLabel->setPixelFont(10);
    m_livLabel->setTextColor(Qt::white);
    m_livLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel = new ui::Label(contentView());
    m_nameLabel->setPixelFont(16);
    m_nameLabel->setTextColor(Qt::black);
    m_subTitleLabel = new ui::Label(contentView());
    m_subTitleLabel->setPixelFont(14);
    m_subTitleLabel->setTextColor(Qt::gray);
    m_separator = new ui::View(contentView());
    m_separator->setBackgroundColor(QColor(230, 230, 230));
}

void SearchCollectionViewCell::layoutSubviews() {
    const QRectF b = ui::bounds(contentView());
    // In a cell 75 high the button is 34 and the avatar 45, their smallest sizes. Taller cells
    // enlarge both by the extra height, which keeps the button's 20.5 point margin above and
    // below.
    const qreal button = std::max<qreal>(34, b.height() - 41);
    ui::setFrame(m_selBtn, QRectF(b.width() - 15 - button, 20.5, button, button));
    const qreal avatar = std::max<qreal>(45, b.height() - 30);
    ui::setFrame(m_headImageView, QRectF(15, (b.height() - avatar) / 2, avatar, avatar));
    // Overlaps the avatar's lowest 6 points and hangs 10 below it: at height 75 the avatar ends at
    // 60 and the strip runs from 54 to 70.
    ui::setFrame(m_livImageView, QRectF(15, (b.height() + avatar) / 2 - 6, avatar, 16));
    ui::setFrame(m_livLabel, QRectF(0, 0, avatar, 16));
    const qreal x = 15 + avatar + 10;
    const qreal top = (b.height() - avatar) / 2 + 5;
    // In a cell 375 wide and 75 high the texts start at 70 and are 246 wide, so they end at 316,
    // 10 points before the button at 326.
    ui::setFrame(m_nameLabel, QRectF(x, top - 5, b.width() - x - button - 25, 30));
    ui::setFrame(m_subTitleLabel, QRectF(x, top + 25, b.width() - x - button - 25, 20));
    ui::setFrame(m_separator, QRectF(15, b.height() - 2, b.width() - 30, 1));
}

void SearchCollectionViewCell::prepareForReuse() {
    // A load begun for the former hit must not deliver its picture into the cell once it shows
    // another.
    ImageLoader::shared().cancelImage(m_headImageView);
}

void SearchCollectionViewCell::setItem(const std::shared_ptr<SearchSingleResultItem> &item) {
    m_item = item;
    const auto master = item ? item->master() : nullptr;
    const auto room = item ? item->room() : nullptr;
    // A hit without an anchor gives an empty address beside the placeholder; the name below then
    // becomes empty and the follower count 0.
    ImageLoader::shared().setImage(m_headImageView, QUrl(master ? master->avatar() : QString()),
                                   ui::imageNamed(QStringLiteral("default_img_round_100")));
    m_nameLabel->setText(master ? master->nick_name() : QString());
    m_livImageView->setVisible(room && room->vdo_status() == 1);
    m_subTitleLabel->setText(QStringLiteral("%1关注").arg(master ? master->follow_number() : 0));
    m_selBtn->setSelected(master && master->is_follow() == 1);
    const QString me = currentUserId();
    // Hides the button on the user's own room. The check for an empty id keeps a signed-out user
    // from matching a room whose master id is empty.
    m_selBtn->setHidden(room && !me.isEmpty() && room->master_id() == me);
}

void SearchCollectionViewCell::follow() {
    if (!UserViewModel::sharedInstance().isLogin()) {
        ZVLoginPanelViewController::showOnViewController(UIViewUtil::viewController(this));
        return;
    }
    // The tapped hit is held on its own, because m_item may point to another one by the time the
    // reply arrives.
    const std::shared_ptr<SearchSingleResultItem> hit = m_item;
    const std::shared_ptr<SearchMasterItem> master = hit ? hit->master() : nullptr;
    // A second tap before the reply is dropped, also from another cell with the same record, so
    // follow and unfollow calls for it do not overlap.
    if (!master || pendingFollows().contains(master.get()))
        return;
    const bool wasFollowed = master->is_follow() == 1;
    // The button changes ahead of the reply; is_follow keeps the old value until the success
    // handler runs.
    m_selBtn->setSelected(!wasFollowed);
    pendingFollows().insert(master.get());
    const QString path =
        wasFollowed ? QStringLiteral("/api/user/delfollow") : QStringLiteral("/member/friends/follow");
    const QVariantMap params{
        {QStringLiteral("follow_id"), hit->room() ? hit->room()->master_id() : QString()}};
    QPointer<SearchCollectionViewCell> self(this);
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        path, ZVRequestMethodPOST, params,
        [self, hit, master, wasFollowed](const std::shared_ptr<ZVAPIResult> &result) {
            // Both handlers have to take the anchor out of the set, or later taps on it would be
            // ignored for as long as the record stays listed.
            pendingFollows().remove(master.get());
            const QString message = result ? result->errorMsg() : QString();
            if (!message.isEmpty())
                TipManager::showTip(message);
            // Written even when the cell is gone or reused, so whichever cell is next filled from
            // this record shows the new state.
            master->setIs_follow(wasFollowed ? 0 : 1);
            // The button is touched only while the cell still shows the tapped hit; otherwise it
            // belongs to another anchor.
            if (self && self->m_item == hit)
                self->m_selBtn->setSelected(!wasFollowed);
        },
        [self, hit, master, wasFollowed](const ZVError &) {
            pendingFollows().remove(master.get());
            // Takes back the early flip; the record was not changed, so it needs no repair.
            if (self && self->m_item == hit)
                self->m_selBtn->setSelected(wasFollowed);
        });
}
