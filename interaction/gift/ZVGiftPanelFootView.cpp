/*
 * Shows two balances beside a recharge and a send button, and passes clicks on the buttons to the
 * delegate. setModel writes the user's balances into the labels and lays the bar out again,
 * because each item's position follows from the widths of those before it.
 */
#include "interaction/gift/ZVGiftPanelFootView.h"

#include "app/session/UserItem.h"
#include "platform/ui/views/Images.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

const QColor kAmountColour(255, 172, 50);

// Used for both measuring and painting; with two different fonts the label's frame would no longer
// fit its text.
QFont balanceFont() {
    QFont font;
    font.setPixelSize(12);
    return font;
}

} // namespace

ZVBalanceLabel::ZVBalanceLabel(QWidget *parent) : ui::View(parent) {
    // Mouse events over the text go to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setAlpha(this, 0.5);
}

void ZVBalanceLabel::setText(const QString &plainPart, const QString &colouredPart) {
    m_plain = plainPart;
    m_coloured = colouredPart;
    // Only repaints: the owner has to lay out again for the new width, as setModel does.
    update();
}

QSizeF ZVBalanceLabel::sizeThatFits(const QSizeF &) const {
    const QFontMetricsF metrics(balanceFont());
    return QSizeF(metrics.horizontalAdvance(text()), metrics.height());
}

void ZVBalanceLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setFont(balanceFont());
    const QFontMetricsF metrics(balanceFont());
    // drawText takes the baseline, not the top. In a label 20 high, a font height of 14 with an
    // ascent of 11 puts it at 3 + 11 = 14.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    p.setPen(Qt::white);
    p.drawText(QPointF(0, baseline), m_plain);
    p.setPen(kAmountColour);
    p.drawText(QPointF(metrics.horizontalAdvance(m_plain), baseline), m_coloured);
}

ZVGiftPanelFootView::ZVGiftPanelFootView(QWidget *parent)
    : ui::View(parent), m_zorvHairLabel(new ZVBalanceLabel(this)), m_zorvToothLabel(new ZVBalanceLabel(this)),
      m_rechargeBtn(new ui::Button(this)), m_sendGiftBtn(new ui::Button(this)) {
    m_rechargeBtn->setTitle(QStringLiteral(" 充值 > "));
    m_rechargeBtn->setTitleColor(QColor(246, 146, 0));
    m_rechargeBtn->setPixelFont(14);
    ui::setAlpha(m_rechargeBtn, 0.5);

    m_sendGiftBtn->setTitle(QStringLiteral("赠送"));
    m_sendGiftBtn->setTitle(QStringLiteral("赠送"), ui::ControlState::Highlighted);
    m_sendGiftBtn->setTitleColor(Qt::white);
    m_sendGiftBtn->setPixelFont(14);
    m_sendGiftBtn->setBackgroundImage(ui::imageWithColor(QColor(36, 36, 36)));
    m_sendGiftBtn->setBackgroundImage(ui::imageWithColor(QColor(246, 146, 0)), ui::ControlState::Selected);
    m_sendGiftBtn->setCornerRadius(15);

    connect(m_sendGiftBtn, &ui::Button::touchUpInside, this, &ZVGiftPanelFootView::hanleSendGift);
    connect(m_rechargeBtn, &ui::Button::touchUpInside, this, &ZVGiftPanelFootView::hanleRecharge);
}

void ZVGiftPanelFootView::setModel(const std::shared_ptr<UserItem> &user) {
    m_model = user;
    if (!user) {
        m_zorvHairLabel->setText(QString(), QString());
        m_zorvToothLabel->setText(QString(), QString());
    } else {
        // The space belongs to the coloured part, so the name's width alone tells where that part
        // starts.
        m_zorvToothLabel->setText(QStringLiteral("Zorv牙"), QLatin1Char(' ') + user->friendlyCashString());
        m_zorvHairLabel->setText(QStringLiteral("Zorv毛"), QLatin1Char(' ') + user->friendlyCoinString());
    }
    // Called directly because new texts change the label widths while the bar's own size stays the
    // same.
    layoutSubviews();
}

void ZVGiftPanelFootView::hanleSendGift() {
    if (m_delegate)
        m_delegate->hanleGiftFootViewSendGift(this);
}

void ZVGiftPanelFootView::hanleRecharge() {
    if (m_delegate)
        m_delegate->hanleGiftFootViewRecharge(this);
}

void ZVGiftPanelFootView::layoutSubviews() {
    const QRectF b = bounds();
    const qreal midY = b.height() / 2;
    const QSizeF hair = m_zorvHairLabel->sizeThatFits({});
    ui::setFrame(m_zorvHairLabel, QRectF(15, midY - hair.height() / 2, hair.width(), hair.height()));
    const QSizeF tooth = m_zorvToothLabel->sizeThatFits({});
    // Items stand 15 apart: a coin label 80 wide puts the cash label at 110, and if that one is 70
    // wide the recharge button starts at 195.
    const qreal toothX = 15 + hair.width() + 15;
    ui::setFrame(m_zorvToothLabel, QRectF(toothX, midY - tooth.height() / 2, tooth.width(), tooth.height()));
    const qreal rechargeX = toothX + tooth.width() + 15;
    ui::setFrame(m_rechargeBtn, QRectF(rechargeX, midY - 15, m_rechargeBtn->sizeThatFits().width(), 30));
    // Placed from the right edge, whatever the balances' widths: in a bar 375 wide it starts at
    // 295.
    ui::setFrame(m_sendGiftBtn, QRectF(b.width() - 10 - 70, midY - 15, 70, 30));
}
