/*
 * Shows the room's anchor in a header strip and keeps it current. setModel is the central path: it
 * copies the feed record into the picture and labels and lets the follow binding refresh the
 * button. A posted anchor change and a newly placed button both lead back to setModel, so the held
 * record has to be updated before that call. Layout depends on whether the button is hidden, so
 * changes to it are followed by setNeedsLayout.
 */
#include "room/ZVAnchorBannerView.h"

#include "app/net/IdsFeedItem.h"
#include "app/util/StringUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "room/LivingRoomViewModel.h"

#include <QPainter>
#include <QUrl>

const QColor ZVAnchorBannerView::kFanCountColor(255, 172, 50);

// "%@ 粉丝": the number and the blank after it in the fan-count colour, the rest in the label's.
class ZVAnchorBannerView::FanCountLabel : public ui::Label {
public:
    using ui::Label::Label;
    // Dropping the two characters of "粉丝" leaves the number and its blank: "1234 粉丝" has 7
    // characters, so 5 are coloured. The max keeps an empty text at 0.
    int colouredLength() const { return std::max(0, int(text().size()) - 2); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setFont(font());
        const QString all = text();
        const QString head = all.left(colouredLength());
        const QRect r = rect();
        p.setPen(ZVAnchorBannerView::kFanCountColor);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, head);
        p.setPen(textColor());
        // The rest starts where the head ends, measured with the font set on the painter above, so
        // the two drawings read as one line.
        const int x = p.fontMetrics().horizontalAdvance(head);
        p.drawText(r.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, all.mid(head.size()));
    }
};

ZVAnchorBannerView::ZVAnchorBannerView(QWidget *parent) : ui::View(parent) {
    setBackgroundColor(Qt::white);
    m_icon = new ui::ImageView(ui::imageNamed(QStringLiteral("avatar_portrait_88")), this);
    m_icon->setCircular(true);
    m_icon->setContentMode(ui::ContentMode::AspectFill);
    m_iconTap = new ui::TapGestureRecognizer(this);
    connect(m_iconTap, &ui::GestureRecognizer::action, this, [this](ui::GestureRecognizer *r) {
        if (r->state() == ui::GestureState::Ended)
            iconTaped();
    });
    ui::addGestureRecognizer(m_icon, m_iconTap);

    m_nickName = new ui::Label(this);
    m_nickName->setPixelFont(15);
    m_nickName->setTextColor(QColor(51, 51, 51));
    m_game = new ui::Label(this);
    m_game->setPixelFont(12);
    m_game->setTextColor(QColor(153, 153, 153));
    m_seprateLine = new ui::View(this);
    m_seprateLine->setBackgroundColor(QColor(204, 204, 204));
    // Stays hidden until setModel finds a fan count to set apart from the game name.
    m_seprateLine->hide();
    m_focusNum = new FanCountLabel(this);
    m_focusNum->setPixelFont(12);
    m_focusNum->setTextColor(QColor(153, 153, 153));

    NotificationCenter::defaultCenter().addObserver(
        this, kNotification_AnchorInfoUpdate, [this](const Notification &n) {
            const QVariant v = n.userInfo.value(kUserInfoKey_AnchorItem);
            // A value of another type is skipped here; a null pointer gets through and is turned
            // away by anchorItemUpdate.
            if (v.canConvert<std::shared_ptr<AnchorItem>>())
                anchorItemUpdate(v.value<std::shared_ptr<AnchorItem>>());
        });
}

void ZVAnchorBannerView::setModel(const std::shared_ptr<IdsFeedItem> &model) {
    // A null model is stored too: the old texts stay on screen, but later anchor updates no longer
    // match.
    m_model = model;
    if (!model)
        return;
    ImageLoader::shared().setImage(m_icon, QUrl(model->avatar()),
                                   ui::imageNamed(QStringLiteral("avatar_portrait_88")));
    m_nickName->setText(model->nick_name());
    m_game->setText(model->game_name());
    const QString fans = model->follow_number();
    if (!fans.isNull() && !StringUtil::isWhiteString(fans)) {
        m_seprateLine->show();
        m_focusNum->setText(fans + QStringLiteral(" 粉丝"));
    } else {
        m_seprateLine->hide();
    }
    // An absent id is nobody: the anchor is the user only when both ids are known and equal.
    const QString me = LivingRoomViewModel::loggedInUserId();
    const bool isMe = !me.isEmpty() && model->acc_id() == me;
    if (m_focusbtn) {
        m_focusbtn->setVisible(!isMe);
        // The binder runs again on each setModel for another user's anchor, so it must tolerate
        // repeated calls with the same button.
        if (!isMe && m_bindFollow)
            m_bindFollow(m_focusbtn, model->anchor());
    }
    setNeedsLayout();
}

void ZVAnchorBannerView::showOpeningName(const QString &name) {
    m_nickName->setText(name);
    setNeedsLayout();
}

void ZVAnchorBannerView::anchorItemUpdate(const std::shared_ptr<AnchorItem> &anchor) {
    // The empty-id test keeps an anchor without an id from matching a record that has none either.
    if (!anchor || !m_model || anchor->id().isEmpty() || anchor->id() != m_model->acc_id())
        return;
    // The new values go into the shared feed record, not just the labels, so its other holders see
    // them as well.
    m_model->setFollow_number(QString::number(anchor->follow_number()));
    m_model->setFollowed(anchor->followed() ? QStringLiteral("1") : QStringLiteral("0"));
    setModel(m_model);
}

void ZVAnchorBannerView::iconTaped() {
    if (anchorIconTapedBlock)
        anchorIconTapedBlock();
}

void ZVAnchorBannerView::setFocusbtn(QWidget *button, FollowBinder bind) {
    // The view disposes of a button it replaces, while passing the same button again keeps it.
    // deleteLater lets the old button finish an event it may still be handling.
    if (m_focusbtn && m_focusbtn != button)
        m_focusbtn->deleteLater();
    m_focusbtn = button;
    m_bindFollow = std::move(bind);
    if (button) {
        ui::addSubview(this, button);
        button->setVisible(false); // shown once the room's anchor is known
    }
    // With a record already held, this decides at once whether the button shows, and binds it; the
    // binder must therefore be stored first.
    if (m_model)
        setModel(m_model);
    setNeedsLayout();
}

ui::Label *ZVAnchorBannerView::focusNum() const {
    return m_focusNum;
}

int ZVAnchorBannerView::focusNumColouredLength() const {
    return m_focusNum->colouredLength();
}

void ZVAnchorBannerView::layoutSubviews() {
    const QRectF b = bounds();
    const qreal side = 40;
    ui::setFrame(m_icon, QRectF(12, (b.height() - side) / 2, side, side));
    const qreal x = 12 + side + 10;
    qreal right = b.width() - 12;
    // isHidden reads the button's own flag, so its space is reserved even while the banner is not
    // on screen, when isVisible would be false.
    if (m_focusbtn && !m_focusbtn->isHidden()) {
        const QRectF f(b.width() - 12 - 64, (b.height() - 28) / 2, 64, 28);
        ui::setFrame(m_focusbtn, f);
        // At a width of 375 the button starts at 299 and the texts must end by 291.
        right = f.left() - 8;
    }
    ui::setFrame(m_nickName, QRectF(x, b.height() / 2 - 20, right - x, 20));
    m_game->sizeToFit();
    // The game name gets at most half the text width, leaving room for the fans: with x = 62 and
    // right = 291 that is 114.5.
    const qreal gameW = std::min(ui::frame(m_game).width(), (right - x) / 2);
    ui::setFrame(m_game, QRectF(x, b.height() / 2 + 2, gameW, 18));
    ui::setFrame(m_seprateLine, QRectF(x + gameW + 8, b.height() / 2 + 6, 1, 10));
    // The 17 is a gap of 8, the line's width of 1 and another gap of 8.
    const qreal fansX = x + gameW + 17;
    // A narrow banner can push fansX past right; the max then gives width 0 instead of a negative
    // one.
    ui::setFrame(m_focusNum, QRectF(fansX, b.height() / 2 + 2, std::max<qreal>(0, right - fansX), 18));
}
