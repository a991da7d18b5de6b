/*
 * Builds and lays out the account screen's rows, with a caption on the left and a status on the
 * right. Giving a row its model fills the labels and ends in setStatus, which sets the arrow and
 * the trailing distance and asks for a new layout. The frames are computed only in layoutSubviews,
 * from those two values. The row for outside accounts lets the shared layout run first and then
 * adjusts it for its icon and name.
 */
#include "usercentre/AccountBindCells.h"

namespace {
const QColor kOrange(246, 146, 0);
const QColor kGrey(153, 153, 153);
constexpr qreal kLayoutMargin = 8;
} // namespace

AccountBindCell::AccountBindCell() {
    setRowHeight(53);
    m_captionLabel = new ui::Label(this);
    m_captionLabel->setPixelFont(15);
    m_captionLabel->setTextColor(QColor(51, 51, 51));
    // Lets presses on the text go through to the row underneath.
    m_captionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_statusLabel = new ui::Label(this);
    m_statusLabel->setPixelFont(14);
    m_statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccountBindCell::setStatus(const QString &text, const QColor &color, bool disclosure) {
    m_statusLabel->setText(text);
    m_statusLabel->setTextColor(color);
    setAccessoryType(disclosure ? Accessory::DisclosureIndicator : Accessory::None);
    // Goes together with the accessory type: layoutSubviews reads both, so changing one without
    // the other misplaces the text.
    m_trailing = disclosure ? -13 : 7;
    setNeedsLayout();
}

void AccountBindCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const QRectF b = bounds();
    // The status label's right edge is `trailing` inside the content's layout margin, 8 points in
    // from its edge: 15 from the row's edge without an arrow, as every row's text or arrow keeps.
    // The arrow narrows the content by 34 points (its 8, 15 of margin and 11 of room), so the -13
    // of a row with an arrow ends the text 6 points before the arrow.
    const qreal contentRight = accessoryType() == Accessory::DisclosureIndicator ? b.width() - 34 : b.width();
    // In a row 375 wide the text ends at 375 - 8 - 7 = 360 without an arrow, and at 341 - 8 + 13 =
    // 346 with one. The frame begins 160 to the left of that.
    ui::setFrame(m_statusLabel, QRectF(contentRight - kLayoutMargin - m_trailing - 160, 0, 160, b.height()));
    ui::setFrame(m_captionLabel, QRectF(captionLeft(), 0, 120, b.height()));
}

void AccountBindFirstStyleCell::setModel(const std::shared_ptr<ZVAccountBindModel> &model) {
    m_model = model;
    if (!model)
        return;
    m_captionLabel->setText(model->title());
    // The password row is bound too, so it has to be tested before the plain bound case, which
    // would show the masked number in place of "修改".
    if (model->is_bind() && model->platform() == QLatin1String("secret"))
        setStatus(QStringLiteral("修改"), kOrange, true);
    else if (model->is_bind())
        setStatus(ZVAccountBindModel::maskedBindId(model->bind_id()), kGrey, false);
    else
        setStatus(QStringLiteral("未绑定"), kOrange, true);
}

AccountBindSecondStyleCell::AccountBindSecondStyleCell() {
    m_icon = new ui::ImageView(this);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nickNameLabel = new ui::Label(this);
    m_nickNameLabel->setPixelFont(13);
    m_nickNameLabel->setTextColor(kGrey);
    m_nickNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccountBindSecondStyleCell::setModel(const std::shared_ptr<ZVAccountBindModel> &model) {
    m_model = model;
    if (!model)
        return;
    m_icon->setImage(model->icon());
    m_captionLabel->setText(model->title());
    m_nickNameLabel->setText(model->bind_id().isEmpty() ? QString()
                                                        : QStringLiteral("(%1)").arg(model->bind_id()));
    // An unbound account keeps the grey colour here, unlike the orange of the phone row, so only
    // the text and the arrow set it apart.
    if (model->is_bind())
        setStatus(QStringLiteral("已绑定"), kGrey, false);
    else
        setStatus(QStringLiteral("未绑定"), kGrey, true);
}

void AccountBindSecondStyleCell::layoutSubviews() {
    // Has to come first: it gives the caption a fixed width of 120, which would otherwise
    // overwrite the measured one below.
    AccountBindCell::layoutSubviews();
    const QRectF b = bounds();
    // Centred vertically: at the row height of 53 the icon's top is at 11.5.
    ui::setFrame(m_icon, QRectF(15, (b.height() - 30) / 2, 30, 30));
    // The caption is measured so that the name can follow it directly. A measured width of 32
    // becomes 34, and the name starts at 55 + 34 + 4 = 93.
    const qreal captionWidth = m_captionLabel->sizeThatFits(QSizeF(0, 0)).width() + 2;
    ui::setFrame(m_captionLabel, QRectF(captionLeft(), 0, captionWidth, b.height()));
    ui::setFrame(m_nickNameLabel, QRectF(captionLeft() + captionWidth + 4, 0, 120, b.height()));
}
