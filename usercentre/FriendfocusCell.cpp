/*
 * Draws one anchor as a fixed-height row and lets its bell send the live-notice switch. setItem()
 * is the single place that copies the record into the views, and the bell's answer goes through it
 * again, so the row is redrawn from the record. The record is shared, not copied. The highlight
 * and selection overrides repaint the live badge after the base class has run, and
 * layoutSubviews() places everything from the row's current bounds.
 */
#include "usercentre/FriendfocusCell.h"

#include "app/session/AnchorItem.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Clipping.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "usercentre/AnchorViewModel.h"

// The row's drawings (resources/followhistory.qrc) live in the static library, so they are
// registered by hand, once.
static void registerFollowingResources() {
    // The macro declares an external function, so it has to be used outside any namespace; that is
    // why this helper stands at global scope.
    Q_INIT_RESOURCE(followhistory);
}

namespace {
const QColor kBadgeColour(230, 0, 18);
constexpr qreal kIconSide = 55;
constexpr qreal kBellSide = 44;
} // namespace

FriendfocusCell::FriendfocusCell() {
    // A static local is initialised once, when the first cell is built; later cells skip the
    // registration.
    static const bool registered = [] {
        registerFollowingResources();
        return true;
    }();
    (void)registered;
    contentView()->setBackgroundColor(Qt::white);
    m_icon = new ui::ImageView(contentView());
    m_icon->setCircular(true);
    m_icon->setContentMode(ui::ContentMode::AspectFill);
    m_nickNameLabel = new ui::Label(contentView());
    m_nickNameLabel->setPixelFont(15);
    m_nickNameLabel->setTextColor(QColor(51, 51, 51));
    m_livingLabel = new ui::Label(contentView());
    m_livingLabel->setPixelFont(10);
    m_livingLabel->setTextColor(Qt::white);
    m_livingLabel->setAlignment(Qt::AlignCenter);
    m_livingLabel->setText(QStringLiteral("直播中"));
    m_livingLabel->hide();
    m_gameNameLabel = new ui::Label(contentView());
    m_gameNameLabel->setPixelFont(13);
    m_gameNameLabel->setTextColor(QColor(102, 102, 102));
    m_followLabel = new ui::Label(contentView());
    m_followLabel->setPixelFont(12);
    m_followLabel->setTextColor(QColor(153, 153, 153));
    // Touches pass through the picture and the labels to the row beneath, so a tap on them still
    // counts as a tap on the row. The bell is left out because it handles its own taps.
    for (QWidget *w : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_nickNameLabel),
                       static_cast<QWidget *>(m_livingLabel), static_cast<QWidget *>(m_gameNameLabel),
                       static_cast<QWidget *>(m_followLabel)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_alarmBtn = new ui::Button(contentView());
    m_alarmBtn->setImage(ui::imageNamed(QStringLiteral("my_alarm_close")));
    connect(m_alarmBtn, &ui::Button::touchUpInside, this, &FriendfocusCell::alarmBtnClick);
    m_separator = new ui::View(contentView());
    m_separator->setBackgroundColor(QColor(232, 232, 232));
    m_separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    keepBadgeColour();
}

void FriendfocusCell::keepBadgeColour() {
    // Highlighting the row must not wash the live badge out.
    m_livingLabel->setAutoFillBackground(true);
    // Auto-fill paints the palette's Window colour behind the text, so the badge's red has to be
    // put in that role.
    QPalette palette = m_livingLabel->palette();
    palette.setColor(QPalette::Window, kBadgeColour);
    m_livingLabel->setPalette(palette);
}

void FriendfocusCell::setItem(const std::shared_ptr<AnchorItem> &item) {
    m_item = item;
    // With no record the address is empty and the placeholder portrait stands in.
    ImageLoader::shared().setImage(m_icon, QUrl(item ? item->avatar() : QString()),
                                   ui::imageNamed(QStringLiteral("avatar_portrait_120")));
    m_nickNameLabel->setText(item ? item->nick_name() : QString());
    m_livingLabel->setVisible(item && item->isLiving());
    m_gameNameLabel->setText(item ? item->game_name() : QString());
    m_followLabel->setText(item ? item->followNumString() : QString());
    m_alarmBtn->setVisible(bool(item));
    m_alarmBtn->setImage(ui::imageNamed(item && item->caution() ? QStringLiteral("my_alarm")
                                                                : QStringLiteral("my_alarm_close")));
    // The badge sits right after the name, so a new name moves it and the frames must be worked
    // out again.
    setNeedsLayout();
}

void FriendfocusCell::alarmBtnClick() {
    // Holding the record here keeps it alive until the answer comes and remembers which anchor the
    // tap was meant for.
    const std::shared_ptr<AnchorItem> sentFor = m_item;
    AnchorFollow::sendCaution(sentFor, this, [this, sentFor](bool ok) {
        // A cell reused for another anchor meanwhile keeps showing that one.
        if (ok && m_item == sentFor)
            setItem(sentFor);
    });
}

void FriendfocusCell::prepareForReuse() {
    // Without this, a slow picture for the previous anchor could land in the row after it was
    // given to another.
    ImageLoader::shared().cancelImage(m_icon);
}

void FriendfocusCell::setHighlighted(bool highlighted) {
    ui::CollectionViewCell::setHighlighted(highlighted);
    contentView()->setBackgroundColor(highlighted ? QColor(230, 230, 230) : Qt::white);
    keepBadgeColour();
}

void FriendfocusCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    keepBadgeColour();
}

void FriendfocusCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const QRectF b = bounds();
    // Text starts at 15 + 55 + 12 = 82. In a row 375 wide it ends at 375 - 15 - 44 - 8 = 308,
    // which leaves 226 for the game and follower lines.
    const qreal textLeft = 15 + kIconSide + 12;
    const qreal textRight = b.width() - 15 - kBellSide - 8;
    m_icon->setFrame(QRectF(15, (b.height() - kIconSide) / 2, kIconSide, kIconSide));
    // The 46 reserves the badge's 40 and the gap of 6 before it. In a 375 wide row the name gets
    // at most 180, and the badge then ends at 82 + 180 + 6 + 40 = 308, just at the text's right
    // edge.
    const qreal nameWidth =
        std::min(m_nickNameLabel->sizeThatFits(QSizeF()).width() + 2, textRight - textLeft - 46);
    ui::setFrame(m_nickNameLabel, QRectF(textLeft, 14, std::max<qreal>(0, nameWidth), 20));
    ui::setFrame(m_livingLabel, QRectF(textLeft + nameWidth + 6, 16, 40, 16));
    // Half the badge's height of 16, which rounds its ends fully.
    ui::setClipsToBounds(m_livingLabel, 8);
    ui::setFrame(m_gameNameLabel, QRectF(textLeft, 37, textRight - textLeft, 17));
    ui::setFrame(m_followLabel, QRectF(textLeft, 57, textRight - textLeft, 15));
    m_alarmBtn->setGeometry(
        QRectF(b.width() - 15 - kBellSide, (b.height() - kBellSide) / 2, kBellSide, kBellSide).toRect());
    // The separator runs the full width of the row.
    ui::setFrame(m_separator, QRectF(0, b.height() - 1, b.width(), 1));
}
