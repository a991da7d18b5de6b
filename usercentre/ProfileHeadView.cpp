/*
 * Shows the account at the top of a screen and switches between a logged-out, a plain user and an
 * anchor form. setItem() sets texts and visibility, then decides whether the avatar has to be
 * loaded again. Each avatar picture, default or loaded, passes through setAvatarImage(), which
 * shows it sharp at once and asks for a blurred copy that may come later. An address check guards
 * against late downloads and a generation number against late blurs. layoutSubviews() depends on
 * the texts and on the income button's state, so setItem() ends by asking for a new layout.
 */
#include "usercentre/ProfileHeadView.h"

#include "app/ZVRedBadgeView.h"
#include "app/push/PushHandler.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/BlurCache.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

#include <QUrl>

namespace {

const QColor kHeadBackground(255, 248, 238);
const QColor kOrange(246, 146, 0);
const QColor kDarkText(51, 51, 51);
const QColor kGreyText(102, 102, 102);
constexpr qreal kIconSide = 88;
constexpr qreal kAvatarSide = 68;
constexpr qreal kEntryWidth = 64;
constexpr qreal kEntryHeight = 24;
constexpr qreal kMoneyTop = 200; // the strip a logged-out screen covers with its pages

ui::Button *iconButton(const QString &image, QWidget *parent) {
    auto *button = new ui::Button(parent);
    button->setImage(ui::imageNamed(image));
    return button;
}

ui::Button *entryButton(const QString &title, QWidget *parent) {
    auto *button = new ui::Button(parent);
    button->setTitle(title);
    button->setPixelFont(13);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(kOrange);
    // Half of the height of 24 gives fully rounded ends.
    button->setCornerRadius(kEntryHeight / 2);
    return button;
}

ui::Label *label(qreal pixelSize, const QColor &colour, QWidget *parent) {
    auto *made = new ui::Label(parent);
    made->setPixelFont(pixelSize);
    made->setTextColor(colour);
    return made;
}

} // namespace

ProfileHeadView::ProfileHeadView(QWidget *parent) : ui::View(parent) {
    setBackgroundColor(kHeadBackground);
    m_settingsBtn = iconButton(QStringLiteral("my_settings"), this);
    m_informationBtn = iconButton(QStringLiteral("my_message"), this);

    m_iconContainer = new ui::View(this);
    m_avatarBGImgView = new ui::ImageView(m_iconContainer);
    m_avatarBGImgView->setCircular(true);
    m_avatarBGImgView->setContentMode(ui::ContentMode::AspectFill);
    m_avatarImgView = new ui::ImageView(m_iconContainer);
    m_avatarImgView->setCircular(true);
    m_avatarImgView->setContentMode(ui::ContentMode::AspectFill);
    m_avatarImgView->setBorder(Qt::white, 2);

    m_nameBtn = new ui::Button(this);
    m_nameBtn->setPixelFont(17, true);
    m_nameBtn->setTitleColor(kDarkText);

    // The room line has its own container, so one call shows or hides all three labels.
    m_anchorContainer = new ui::View(this);
    m_roomCaption = label(13, kGreyText, m_anchorContainer);
    m_roomCaption->setText(QStringLiteral("房间号"));
    m_roomIDLabel = label(13, kOrange, m_anchorContainer);
    m_focusNumLabel = label(13, kGreyText, m_anchorContainer);

    m_rechargeBtn = entryButton(QStringLiteral("充值"), this);
    m_taskBtn = entryButton(QStringLiteral("任务"), this);
    m_incomeBtn = entryButton(QStringLiteral("收益"), this);

    m_moneyContainer = new ui::View(this);
    m_moneyContainer->setBackgroundColor(Qt::white);
    m_moneyLabel = label(14, kGreyText, m_moneyContainer);
    m_moneyLabel->setAlignment(Qt::AlignCenter);

    m_redBadgeView = new ZVRedBadgeView(QRectF(0, 0, 8, 8), this);
    m_redBadgeView->hide();
    m_redBadgeView->bindValueOfModel(PushHandler::sharedHandler().redNofity(), QStringLiteral("notify_sys"));

    setAvatarImage(ui::imageNamed(QStringLiteral("portrait_grey_140")));
    // Starts in the logged-out form. It has to come after the children are made, since it sets
    // their texts and visibility.
    setItem(nullptr);
}

QString ProfileHeadView::moneyText(const UserItem &user) {
    return QStringLiteral("Zorv毛 %1    Zorv牙 %2").arg(user.friendlyCoinString(), user.friendlyCashString());
}

// A null item and an item without a user are treated alike, as logged out. The income button and
// the room line follow the user's anchor flag, while the balances show for every logged-in user.
void ProfileHeadView::setItem(const std::shared_ptr<UserAllItem> &item) {
    m_item = item;
    const std::shared_ptr<UserItem> user = item ? item->user() : nullptr;
    if (!user) {
        m_nameBtn->setTitle(QStringLiteral("点击登录"));
        m_anchorContainer->hide();
        m_moneyContainer->hide();
        m_incomeBtn->hide();
    } else {
        m_nameBtn->setTitle(user->nick_name());
        const bool anchor = user->is_master();
        m_anchorContainer->setVisible(anchor);
        m_incomeBtn->setVisible(anchor);
        if (anchor) {
            // An anchor whose item has no room gets an empty id instead of the one shown before.
            m_roomIDLabel->setText(item->room() ? item->room()->id() : QString());
            m_focusNumLabel->setText(user->followNumString());
        }
        m_moneyContainer->show();
        m_moneyLabel->setText(moneyText(*user));
    }

    const QString address = user ? user->avatar() : QString();
    // The same picture again (every appearance refreshes the header) keeps what is shown.
    if (address.isEmpty() || address != m_avatarAddress || !m_avatarLoaded) {
        // The new address is stored before the load starts, because the callback compares against
        // it. Address A already loaded and set again skips this block; A whose load failed or is
        // still running enters it and is asked for again.
        m_avatarAddress = address;
        m_avatarLoaded = false;
        const QPixmap placeholder = ui::imageNamed(UserItem::defaultAvatar());
        // Going through setAvatarImage() also renews the backdrop, so the previous user's blur
        // does not stay behind the default avatar.
        setAvatarImage(placeholder);
        if (!address.isEmpty()) {
            QPointer<ProfileHeadView> self(this);
            ImageLoader::shared().setImage(
                m_avatarImgView, QUrl(address), placeholder, [self, address](const QPixmap &image) {
                    // A failed load leaves the default and its blur.
                    if (!self || image.isNull() || self->m_avatarAddress != address)
                        return;
                    // Set only once a picture is really in, so that a failed load is tried again
                    // at the next refresh.
                    self->m_avatarLoaded = true;
                    self->setAvatarImage(image);
                });
        } else {
            // A download begun for an earlier user must not replace the default avatar afterwards.
            ImageLoader::shared().cancelImage(m_avatarImgView);
        }
    }
    setNeedsLayout();
}

void ProfileHeadView::setAvatarImage(const QPixmap &image) {
    // Counted up before the null check, so that clearing the avatar also outdates a blur still
    // being made.
    const quint64 generation = ++m_avatarGeneration;
    m_avatarImgView->setImage(image);
    if (image.isNull()) {
        m_avatarBGImgView->setImage({});
        return;
    }
    // The blur works in device pixels: at a scale of 2 the 88-point side becomes 176 and the
    // radius of 30 becomes 60.
    const qreal scale = devicePixelRatioF();
    const QSize pixels = (QSizeF(kIconSide, kIconSide) * scale).toSize();
    QPointer<ProfileHeadView> self(this);
    // Used on both paths, for a result at hand and for one delivered later, so both pass the same
    // checks. The guarded pointer covers a header destroyed in the meantime.
    auto apply = [self, generation](const QImage &blurred) {
        if (!self)
            return;
        // The newest avatar wins: a blur that finishes after a later one was asked for is dropped.
        if (self->m_avatarGeneration != generation) {
            ++self->m_staleBlurs;
            return;
        }
        self->m_avatarBGImgView->setImage(QPixmap::fromImage(blurred));
        emit self->backdropChanged();
    };
    ++m_blursRequested;
    // The same picture keeps one source image, so the blur cache finds its earlier result.
    if (image.cacheKey() != m_blurSourceKey) {
        m_blurSourceKey = image.cacheKey();
        m_blurSource = image.toImage();
    }
    const QImage done = ui::BlurCache::shared().blurred(m_blurSource, pixels, kBlurRadius * scale,
                                                        ui::BlurStyle::None, this, apply);
    // A null image means the blur is not ready yet; the callback passed above then brings it.
    if (!done.isNull())
        apply(done);
}

void ProfileHeadView::layoutSubviews() {
    const qreal w = bounds().width();
    ui::setFrame(m_settingsBtn, QRectF(5, 20, 44, 44));
    ui::setFrame(m_informationBtn, QRectF(w - 49, 20, 44, 44));
    // The dot spans w - 18 to w - 10, inside the message button's w - 49 to w - 5, near its top
    // right corner. It is a sibling of the button, so moving one means moving the other.
    m_redBadgeView->setFrame(QRectF(w - 18, 30, 8, 8));

    ui::setFrame(m_iconContainer, QRectF((w - kIconSide) / 2, 26, kIconSide, kIconSide));
    ui::setFrame(m_avatarBGImgView, QRectF(0, 0, kIconSide, kIconSide));
    // (88 - 68) / 2 = 10, the width of the blurred ring that shows around the sharp avatar.
    const qreal inset = (kIconSide - kAvatarSide) / 2;
    ui::setFrame(m_avatarImgView, QRectF(inset, inset, kAvatarSide, kAvatarSide));
    ui::setFrame(m_nameBtn, QRectF(40, 118, w - 80, 26));

    // The room id and the follower count, centred as one line.
    ui::setFrame(m_anchorContainer, QRectF(0, 146, w, 18));
    const qreal captionW = m_roomCaption->sizeThatFits(QSizeF(w, 18)).width();
    const qreal idW = m_roomIDLabel->sizeThatFits(QSizeF(w, 18)).width();
    const qreal fansW = m_focusNumLabel->sizeThatFits(QSizeF(w, 18)).width();
    // With widths of 40, 60 and 80 the line is 40 + 4 + 60 + 16 + 80 = 200 long, so in a header
    // 375 wide it starts at 87.5, the id at 131.5 and the follower count at 207.5.
    qreal x = (w - (captionW + 4 + idW + 16 + fansW)) / 2;
    ui::setFrame(m_roomCaption, QRectF(x, 0, captionW, 18));
    x += captionW + 4;
    ui::setFrame(m_roomIDLabel, QRectF(x, 0, idW, 18));
    x += idW + 16;
    ui::setFrame(m_focusNumLabel, QRectF(x, 0, fansW, 18));

    QList<ui::Button *> entries{m_rechargeBtn, m_taskBtn};
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the header is not yet on screen, and the button would be left out of the row.
    if (!m_incomeBtn->isHidden())
        entries << m_incomeBtn;
    const qreal gap = 12;
    // Two entries take 2 * 64 + 12 = 140 and start at 117.5 in a width of 375; three take 216 and
    // start at 79.5.
    x = (w - (entries.size() * kEntryWidth + (entries.size() - 1) * gap)) / 2;
    for (ui::Button *entry : entries) {
        ui::setFrame(entry, QRectF(x, 170, kEntryWidth, kEntryHeight));
        x += kEntryWidth + gap;
    }

    // The strip fills what remains of the header, 245 - 200 = 45 points. The label's frame is
    // relative to the strip, so its top is 0.
    ui::setFrame(m_moneyContainer, QRectF(0, kMoneyTop, w, headHight() - kMoneyTop));
    ui::setFrame(m_moneyLabel, QRectF(15, 0, w - 30, headHight() - kMoneyTop));
}
