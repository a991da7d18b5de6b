#include "player/QVPlayStatusView.h"

#include "app/net/ZVError.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVariantAnimation>

#include <numbers>

namespace {

// The plate behind the status: the dark of the top bar behind the room's caption (black at 0.6),
// so that the white icon and texts read over a bright picture and the loading picture's logo does
// not show through them.
const QColor kPlateColor(0, 0, 0, 153);
constexpr qreal kPlateRadius = 6;
constexpr qreal kPlatePadding = 6; // around the icon and the texts
constexpr qreal kIconSide = 24;

} // namespace

// The icon, painted turned about its centre. One animation drives it: starting it again
// restarts that one, so loading followed by buffering never stacks two turns.
class QVPlayStatusView::TurningImageView : public ui::ImageView {
public:
    explicit TurningImageView(QWidget *parent) : ui::ImageView(parent), m_turn(new QVariantAnimation(this)) {
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(2 * std::numbers::pi);
        m_turn->setDuration(kTurnMs);
        m_turn->setLoopCount(-1);
        m_turn->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
    }
    void startTurning() {
        m_turn->stop();
        m_turn->start();
    }
    void stopTurning() {
        m_turn->stop();
        m_angle = 0;
        update();
    }
    bool isTurning() const { return m_turn->state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *) override {
        if (image().isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_angle * 180.0 / std::numbers::pi);
        p.translate(-width() / 2.0, -height() / 2.0);
        p.drawPixmap(rect(), image());
    }

private:
    QVariantAnimation *m_turn;
    double m_angle = 0;
};

QVPlayStatusView::QVPlayStatusView(QWidget *parent) : ui::View(parent) {
    customInitUI();
}

void QVPlayStatusView::customInitUI() {
    m_plate = new ui::View(this);
    m_plate->setBackgroundColor(kPlateColor);
    m_plate->setCornerRadius(kPlateRadius);
    m_plate->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_statusBtn = new ui::Button(this);
    m_statusBtn->setTitleColor(Qt::white, ui::ControlState::Normal);
    m_statusBtn->setTitleColor(Qt::white, ui::ControlState::Highlighted);
    m_statusBtn->setPixelFont(14);
    connect(m_statusBtn, &ui::Button::touchUpInside, this, &QVPlayStatusView::statusBtnTaped);

    m_statusLabel = new ui::Label(this);
    m_statusLabel->setPixelFont(19, true);
    m_statusLabel->setTextColor(Qt::white);
    m_statusLabel->setTextAlignment(Qt::AlignCenter);
    m_statusLabel->setNumberOfLines(0);
    m_statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *shadow = new QGraphicsDropShadowEffect(m_statusLabel);
    shadow->setColor(Qt::black);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(2);
    m_statusLabel->setGraphicsEffect(shadow);

    m_statusIcon = new TurningImageView(this);
    m_statusIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_subStatusLabel = new ui::Label(this);
    m_subStatusLabel->setPixelFont(14);
    m_subStatusLabel->setTextColor(Qt::white);
    m_subStatusLabel->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_subStatusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_statusBtn->setEnabled(false);
    hide();
}

void QVPlayStatusView::layoutSubviews() {
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    ui::setFrame(m_statusIcon, QRectF((w - kIconSide) / 2, kPlatePadding, kIconSide, kIconSide));
    ui::setFrame(m_statusLabel, bounds());
    ui::setFrame(m_statusBtn, QRectF(0, 0, w, h));
    const qreal subTop = kPlatePadding + kIconSide;
    ui::setFrame(m_subStatusLabel, QRectF(0, subTop, w, std::max<qreal>(0, h - subTop)));
    placePlate();
}

// The plate hugs what the status shows: the large text, or the icon over the small text.
void QVPlayStatusView::placePlate() {
    const qreal w = bounds().width();
    QRectF plate;
    if (!m_statusLabel->text().isEmpty()) {
        const QSizeF text = m_statusLabel->sizeThatFits(QSizeF(w, 0));
        plate = QRectF(QPointF(), text + QSizeF(2 * kPlatePadding, 2 * kPlatePadding));
        plate.moveCenter(bounds().center());
    } else if (!m_statusIcon->image().isNull() || !m_subStatusLabel->text().isEmpty()) {
        const QSizeF text = m_subStatusLabel->sizeThatFits({});
        const qreal width = std::max(kIconSide, text.width()) + 2 * kPlatePadding;
        plate = QRectF((w - width) / 2, 0, width, kPlatePadding + kIconSide + text.height() + kPlatePadding);
    }
    plate &= bounds();
    ui::setFrame(m_plate, plate);
    m_plate->setHidden(plate.isEmpty());
}

void QVPlayStatusView::showStatus(int status, EventCallBack callBack) {
    m_eventCallBack = std::move(callBack);
    showStatus(status);
}

void QVPlayStatusView::showStatus(int status) {
    show();
    m_currentStatus = status;
    m_statusBtn->setEnabled(false);
    auto showIcon = [this](const char *image, const QString &text, bool turning, bool tappable) {
        m_statusIcon->setImage(ui::imageNamed(QString::fromLatin1(image)));
        m_subStatusLabel->setText(text);
        m_statusLabel->clear();
        // An empty label casts no shadow: without this, each step of the turning icon over it
        // would render and blur the whole label again.
        m_statusLabel->graphicsEffect()->setEnabled(false);
        if (turning)
            startRotateAnimation();
        else
            stopRotateAnimaion();
        m_statusBtn->setEnabled(tappable);
    };
    switch (status) {
    case 0:
        showIcon("room_refresh", QStringLiteral("视频获取失败"), false, true);
        break;
    case 1:
        showIcon("room_refresh", QStringLiteral("网络异常"), false, true);
        break;
    case 2:
        showIcon("room_loading", QStringLiteral("视频加载中..."), true, false);
        break;
    case 3:
        showIcon("room_loading", QStringLiteral("视频缓冲中..."), true, false);
        break;
    case 6:
        m_statusIcon->setImage({});
        m_subStatusLabel->clear();
        m_statusLabel->setText(QStringLiteral("直播已结束"));
        m_statusLabel->graphicsEffect()->setEnabled(true);
        stopRotateAnimaion();
        m_statusBtn->setTitle({});
        break;
    default:
        stopRotateAnimaion();
        hide();
        break;
    }
    placePlate();
}

void QVPlayStatusView::showError(const ZVError &error) {
    stopRotateAnimaion();
    m_statusIcon->setImage({});
    m_statusBtn->setTitle({});
    m_subStatusLabel->clear();
    m_statusLabel->setText(error.localizedDescription());
    placePlate();
    m_statusLabel->graphicsEffect()->setEnabled(true);
    show();
    m_statusBtn->setEnabled(false);
}

void QVPlayStatusView::statusBtnTaped() {
    if ((m_currentStatus == 0 || m_currentStatus == 1) && m_eventCallBack)
        m_eventCallBack();
}

void QVPlayStatusView::startRotateAnimation() {
    m_statusIcon->startTurning();
}

void QVPlayStatusView::stopRotateAnimaion() {
    m_statusIcon->stopTurning();
}

ui::ImageView *QVPlayStatusView::statusIcon() const {
    return m_statusIcon;
}

bool QVPlayStatusView::isRotating() const {
    return m_statusIcon->isTurning();
}
