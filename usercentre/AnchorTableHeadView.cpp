/*
 * Fills the anchor page's header from one record and sends the follow and notice requests made
 * from it. setItem and successful requests both lead to refreshViewWithAnimated, which sets the
 * labels, loads the avatar if its address changed and lets updateBottomContain choose the controls
 * at the foot. Avatar loading and blurring finish later, so both check m_avatarGeneration before
 * they touch the view. m_isFollowBusy holds back a second follow request while one is under way
 * and for a moment after it succeeds.
 */
#include "usercentre/AnchorTableHeadView.h"

#include "app/TipManager.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/AnchorItem.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIView+Util.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/views/BlurCache.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "usercentre/AnchorResources.h"
#include "usercentre/AnchorViewModel.h"
#include "usercentre/ZVFollowButton.h"
#include "usercentre/ZVLoginPanelViewController.h"

#include <QPainter>
#include <QPainterPath>

// The header's follow button: the follow button's colours, and a white outline once followed.
class AnchorTableHeadView::FollowButton : public ui::Button {
public:
    using ui::Button::Button;
    void setBordered(bool bordered) {
        m_bordered = bordered;
        update();
    }
    bool isBordered() const { return m_bordered; }

protected:
    void paintEvent(QPaintEvent *e) override {
        ui::Button::paintEvent(e);
        if (!m_bordered)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole outline
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    }

private:
    bool m_bordered = false;
};

namespace {
constexpr qreal kStripWidth = 200;
constexpr qreal kStripHeight = 40;
constexpr qreal kBellWidth = 50;
const QString kAvatarPlaceholder = QStringLiteral("avatar_portrait_140");
} // namespace

AnchorTableHeadView::AnchorTableHeadView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    initAnchorResources();
    m_blurImageView = new ui::ImageView(this);
    m_blurImageView->setBackgroundColor(QColor(85, 85, 85));
    m_blurImageView->setContentMode(ui::ContentMode::AspectFill);

    m_avatarImageView = new ui::ImageView(this);
    m_avatarImageView->setContentMode(ui::ContentMode::AspectFill);
    m_avatarImageView->setFrame(QRectF(0, 0, 80, 80));
    m_avatarImageView->setCornerRadius(40);
    m_avatarImageView->setStyleSheet(QStringLiteral("border: 2px solid white; border-radius: 40px;"));

    m_nickNameLabel = new ui::Label(this);
    m_nickNameLabel->setPixelFont(18, true);
    m_nickNameLabel->setTextColor(Qt::white);
    m_nickNameLabel->setAlignment(Qt::AlignCenter);

    m_genderImageView = new ui::ImageView(this);
    m_genderImageView->setContentMode(ui::ContentMode::AspectFit);

    m_roomIDLabel = new ui::Label(this);
    // The field is declared as QLabel, which has no setPixelFont; the cast is valid because the
    // object made just above is a ui::Label.
    static_cast<ui::Label *>(m_roomIDLabel)->setPixelFont(13);
    static_cast<ui::Label *>(m_roomIDLabel)->setTextColor(Qt::white);
    m_roomIDLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Our own text: the count is a number we formatted, so rich text is safe here.
    m_focusNumLabel = new QLabel(this);
    m_focusNumLabel->setTextFormat(Qt::RichText);
    QFont small = m_focusNumLabel->font();
    small.setPixelSize(13);
    m_focusNumLabel->setFont(small);
    m_focusNumLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_bottomContainer = new ui::View(QRectF(0, 0, kStripWidth, kStripHeight), this);

    m_alarmBtn = new ui::Button(m_bottomContainer);
    m_alarmBtn->setImage(ui::imageNamed(QStringLiteral("room_livehost_alert_off")));
    const QSizeF bell = m_alarmBtn->sizeThatFits();
    // The bell is at least 40 wide. updateBottomContain later only moves it and relies on the
    // width set here.
    m_alarmBtn->setGeometry(0, 0, qMax<int>(int(bell.width()), 40), int(kStripHeight));
    connect(m_alarmBtn, &ui::Button::touchUpInside, this, &AnchorTableHeadView::alarmBtnClick);

    // Created after the bell and therefore stacked above it: at full strip width this button
    // covers the bell, which comes into view once a followed anchor narrows the button.
    m_followBtn = new FollowButton(m_bottomContainer);
    m_followBtn->setCornerRadius(20);
    m_followBtn->setPixelFont(16);
    m_followBtn->setTitleColor(Qt::white);
    m_followBtn->setTitleEdgeInsets(QMarginsF(3.5, 0, 0, 0));
    m_followBtn->setImageEdgeInsets(QMarginsF(0, 0, 3.5, 0));
    connect(m_followBtn, &ui::Button::touchUpInside, this, &AnchorTableHeadView::followBtnClick);

    auto *self = new ui::Label(QStringLiteral("自己"), m_bottomContainer);
    self->setPixelFont(16);
    self->setTextColor(Qt::white);
    self->setAlignment(Qt::AlignCenter);
    self->setStyleSheet(QStringLiteral("border: 1px solid white; border-radius: 20px;"));
    m_selfLabel = self;

    for (QWidget *w : {static_cast<QWidget *>(m_alarmBtn), static_cast<QWidget *>(m_followBtn),
                       static_cast<QWidget *>(m_selfLabel)})
        w->hide();
    // Must come last: it runs a full refresh with no item, which uses the widgets created above.
    clearData();
}

ui::Button *AnchorTableHeadView::followBtn() const {
    return m_followBtn;
}

void AnchorTableHeadView::layoutSubviews() {
    const qreal w = width(), h = height();
    // Uses the stored pull, so a layout during a pull-down keeps the stretch. With a pull of 30 on
    // a 375 by 290 header the backdrop is at (-30, -30), 435 by 320, and its lower edge stays at
    // 290.
    m_blurImageView->setGeometry(QRectF(-m_pull, -m_pull, w + 2 * m_pull, h + m_pull).toRect());
    m_avatarImageView->setFrame(QRectF((w - 80) / 2, 62, 80, 80));
    // The cap of w - 60 leaves 30 on either side of a long name, enough for the gender icon, which
    // needs a gap of 4 plus its own 14.
    const qreal nickWidth = qMin(w - 60, m_nickNameLabel->sizeThatFits(QSizeF(w, 22)).width());
    ui::setFrame(m_nickNameLabel, QRectF((w - nickWidth) / 2, 152, nickWidth, 22));
    m_genderImageView->setFrame(QRectF((w + nickWidth) / 2 + 4, 156, 14, 14));
    m_roomIDLabel->setGeometry(0, 182, int(w / 2 - 8), 18);
    m_focusNumLabel->setGeometry(int(w / 2 + 8), 182, int(w / 2 - 8), 18);
    // The strip has a fixed size and is only centred here, so the follow button and bell inside it
    // can be placed by updateBottomContain without waiting for a layout.
    m_bottomContainer->setFrame(QRectF((w - kStripWidth) / 2, 222, kStripWidth, kStripHeight));
    m_selfLabel->setGeometry(m_bottomContainer->rect());
}

void AnchorTableHeadView::updateUIWithOffset(qreal y) {
    // Kept for layoutSubviews, which would otherwise put the backdrop back to its unstretched
    // size.
    m_pull = y < 0 ? -y : 0;
    m_blurImageView->setGeometry(QRectF(y, y, width() + 2 * m_pull, height() + m_pull).toRect());
}

void AnchorTableHeadView::setItem(const std::shared_ptr<AnchorItem> &item) {
    m_item = item;
    refreshViewWithAnimated(false);
}

void AnchorTableHeadView::clearData() {
    setItem(nullptr);
}

bool AnchorTableHeadView::isOwnPage(const AnchorItem *item) {
    if (!item || item->id().isEmpty())
        return false;
    UserViewModel &users = UserViewModel::sharedInstance();
    // Logged out, or with no user record, the id stays empty and the answer is false, so the page
    // offers the follow controls instead of the self label.
    const auto all = users.isLogin() ? users.curUserAll() : nullptr;
    const QString mine = all && all->user() ? all->user()->id() : QString();
    return !mine.isEmpty() && mine == item->id();
}

// Brings the whole header in line with m_item, which may be null. The labels, avatar and strip are
// updated the same way in either mode; animated only adds the busy period at the end.
void AnchorTableHeadView::refreshViewWithAnimated(bool animated) {
    AnchorItem *item = m_item.get();
    m_nickNameLabel->setText(item ? item->nick_name() : QString());
    m_roomIDLabel->setText(item ? item->room_id() : QString());
    if (item) {
        const ZVColouredText count = item->attributedFollowNumString();
        // The count comes as one text whose first colouredLength characters have their own colour.
        // With the text "128 fans" and a length of 3, "128" is coloured and " fans" is white. Both
        // pieces are escaped because the label reads its text as HTML.
        m_focusNumLabel->setText(
            QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:white\">%3</span>")
                .arg(count.colour.name(), count.text.left(count.colouredLength).toHtmlEscaped(),
                     count.text.mid(count.colouredLength).toHtmlEscaped()));
    } else {
        m_focusNumLabel->clear();
    }
    // Gender 1 gives the male icon; any other value, and no item at all, gives the female one.
    m_genderImageView->setImage(ui::imageNamed(item && item->gender() == 1
                                                   ? QStringLiteral("room_livehost_male")
                                                   : QStringLiteral("room_livehost_female")));
    const QString avatar = item ? item->avatar() : QString();
    // Compares with the address last asked for, not one already loaded, so a refresh during
    // loading does not start a second load. Clearing the header empties that address, and setting
    // the same anchor again then loads its avatar afresh.
    const bool sameAvatar = item && !avatar.isEmpty() && avatar == m_avatarAsked;
    m_avatarAsked = avatar;
    if (sameAvatar) {
        // A refresh of the same anchor keeps the picture and its backdrop.
    } else if (!item) {
        setAvatarImage({});
    } else if (avatar.isEmpty()) {
        setAvatarImage(ui::imageNamed(kAvatarPlaceholder));
    } else {
        // Taking a new number makes older loads and blurs stale at once. If this load is number 6
        // and another avatar raises the counter to 7 before it ends, its picture is dropped.
        const quint64 generation = ++m_avatarGeneration;
        QPointer<AnchorTableHeadView> self(this);
        ImageLoader::shared().loadImage(QUrl(avatar), this, [self, generation](const QPixmap &image) {
            if (self && self->m_avatarGeneration == generation)
                self->setAvatarImage(image.isNull() ? ui::imageNamed(kAvatarPlaceholder) : image);
        });
    }
    setNeedsLayout();
    if (!animated) {
        updateBottomContain();
        return;
    }
    // The follow controls stay busy until the 0.25 s change has finished.
    m_isFollowBusy = true;
    updateBottomContain();
    DelayedCalls::after(this, 0.25, [this] { m_isFollowBusy = false; });
}

// Shows the avatar and derives the backdrop from it. Raising the generation again ties the blur to
// this very picture. A null image clears both views at once; otherwise the previous backdrop stays
// until the new blur is applied, and backdropChanged is emitted after m_backdrop has its new value
// in either case.
void AnchorTableHeadView::setAvatarImage(const QPixmap &image) {
    const quint64 generation = ++m_avatarGeneration;
    m_avatarImageView->setImage(image);
    if (image.isNull()) {
        m_blurImageView->setImage({});
        m_backdrop = QPixmap();
        emit backdropChanged();
        return;
    }
    const qreal scale = devicePixelRatioF();
    // The blur is made in device pixels for the unstretched header: 375 points wide at scale 2
    // asks for 750 by 580. A pull-down therefore scales the same picture and needs no new blur.
    const QSize pixels = (QSizeF(width(), kHeight) * scale).toSize();
    QPointer<AnchorTableHeadView> self(this);
    auto apply = [self, generation](const QImage &blurred) {
        // A blur made for an avatar that has since changed is dropped.
        if (!self || self->m_avatarGeneration != generation)
            return;
        self->m_backdrop = QPixmap::fromImage(blurred);
        self->m_blurImageView->setImage(self->m_backdrop);
        emit self->backdropChanged();
    };
    // The blur may be handed back directly, in which case it is applied here, or come later
    // through the callback. Both ways use the same function and so the same generation check.
    const QImage done = ui::BlurCache::shared().blurred(image.toImage(), pixels, kBlurRadius,
                                                        ui::BlurStyle::Dark, this, apply);
    if (!done.isNull())
        apply(done);
}

// Chooses between three states: the self label alone on the user's own page, the follow button and
// bell for another anchor, and nothing without an item.
void AnchorTableHeadView::updateBottomContain() {
    const bool hasItem = bool(m_item);
    if (hasItem && isOwnPage(m_item.get())) {
        m_followBtn->hide();
        m_alarmBtn->hide();
        m_selfLabel->show();
        return;
    }
    m_selfLabel->hide();
    m_followBtn->setVisible(hasItem);
    m_alarmBtn->setVisible(hasItem);
    const QRectF strip = m_bottomContainer->bounds();
    const bool followed = hasItem && m_item->followed();
    QRectF frame = strip;
    if (followed) {
        frame.setWidth(strip.width() - kBellWidth);
        m_followBtn->setTitle(QStringLiteral("已关注"));
        m_followBtn->setImage(ui::imageNamed(QStringLiteral("room_livehost_followed_ok")));
        m_followBtn->setBackgroundColor(Qt::transparent);
        m_followBtn->setBordered(true);
    } else {
        m_followBtn->setTitle(QStringLiteral("关注"));
        m_followBtn->setImage(ui::imageNamed(QStringLiteral("room_follow_add")));
        m_followBtn->setBackgroundColor(ZVFollowButton::kFollowColor);
        m_followBtn->setBordered(false);
    }
    m_followBtn->setGeometry(frame.toRect());
    // In the strip of 200 a followed anchor has a button of 150 and the bell flush right, so a
    // bell 40 wide starts at 160. Otherwise the bell ends at 190 and lies beneath the full-width
    // button.
    const int bellRight = int(strip.width() - (followed ? 0 : 10));
    m_alarmBtn->move(bellRight - m_alarmBtn->width(), 0);
    m_alarmBtn->setImage(ui::imageNamed(hasItem && m_item->caution()
                                            ? QStringLiteral("room_livehost_alert_on")
                                            : QStringLiteral("room_livehost_alert_off")));
}

// Login comes first, so a logged-out user gets the login panel even while the header is empty. The
// panel goes on the controller that holds this view or, if there is none, on the follow button's
// login host.
void AnchorTableHeadView::followBtnClick() {
    if (!UserViewModel::sharedInstance().isLogin()) {
        ui::ViewController *host = UIViewUtil::viewController(this);
        ZVLoginPanelViewController::showOnViewController(host ? host : ZVFollowButton::loginHostController());
        return;
    }
    if (m_isFollowBusy || !m_item)
        return;
    AnchorFollow::followOrConfirmUnfollow(m_item->followed(), this, [this] { followAction(); });
}

// Runs at once for a follow, but for an unfollow only after the user has confirmed. The busy flag
// is tested again because a request may have started while the question was open.
void AnchorTableHeadView::followAction() {
    if (m_isFollowBusy)
        return;
    const std::shared_ptr<AnchorItem> sentFor = m_item;
    // send returns false without calling back when the item is null or has no usable id, which
    // leaves the header free. Otherwise the flag stays set until the reply, and a successful
    // refresh sets it again for its short busy period.
    m_isFollowBusy = AnchorFollow::send(sentFor, true, this, [this, sentFor](bool ok) {
        m_isFollowBusy = false;
        // A header that shows another anchor by now leaves it as it is.
        if (ok && m_item == sentFor)
            refreshViewWithAnimated(true);
    });
}

// A null item or one without an id sends nothing and leaves the bell as it is. The item is
// captured so that a late reply for a previous anchor does not refresh the header.
void AnchorTableHeadView::alarmBtnClick() {
    const std::shared_ptr<AnchorItem> sentFor = m_item;
    AnchorFollow::sendCaution(sentFor, this, [this, sentFor](bool ok) {
        if (ok && m_item == sentFor)
            refreshViewWithAnimated(true);
    });
}
