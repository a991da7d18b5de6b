/*
 * Draws the refresh picture and turns it in two ways: directly from a scroll offset, or by a timer
 * while a refresh runs. Both end in setAngle, which stores radians and asks for a repaint, so
 * painting needs just the latest angle. The offset's turn is kept apart as the rest angle, which a
 * stopped spin goes back to.
 */
#include "app/ui/RXCustomRefreshView.h"

#include "app/AppResources.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/views/Images.h"

#include <QPainter>

#include <cmath>
#include <numbers>

void RXRotatingImageView::setAngle(qreal radians) {
    m_angle = radians;
    update();
}

void RXRotatingImageView::paintEvent(QPaintEvent *) {
    const QPixmap pm = image();
    if (pm.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.rotate(m_angle * 180.0 / std::numbers::pi);
    // The painter's origin now lies at the view's centre, so the box starts half a size up and
    // left; otherwise the picture would swing round its corner.
    const QRectF box(-width() / 2.0, -height() / 2.0, width(), height());
    p.drawPixmap(box, pm, QRectF(pm.rect()));
}

RXCustomRefreshView::RXCustomRefreshView(const QRectF &frame, QWidget *parent)
    : ui::View(frame, parent), m_rotationImageView(new RXRotatingImageView(this)) {
    initAppResources();
    m_rotationImageView->setFrame(bounds());
    m_rotationImageView->setImage(ui::imageNamed(QStringLiteral("Refresh_drop02")));
    ui::setAutoresizingMask(m_rotationImageView, ui::FlexibleWidth | ui::FlexibleHeight);
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, &RXCustomRefreshView::spinStep);
}

void RXCustomRefreshView::startRefreshAnimation() {
    animationAtView(m_rotationImageView);
}

void RXCustomRefreshView::stopRefreshAnimation() {
    m_spin.stop();
    m_rotationImageView->setAngle(m_restAngle);
}

void RXCustomRefreshView::animationAtView(RXRotatingImageView *view) {
    if (view != m_rotationImageView)
        return;
    // A running spin is replaced by one starting from the turn shown now, so a restart never jumps.
    m_spinFrom = m_rotationImageView->angle();
    m_spinStartNs = Clock::monotonicNs();
    m_spin.start();
}

void RXCustomRefreshView::spinStep() {
    const double elapsed = double(Clock::monotonicNs() - m_spinStartNs) / 1e9;
    // Taking the angle from the clock keeps the speed right when ticks come late. At 1.625 s,
    // 1.625 / 0.65 = 2.5 turns, and fmod leaves 0.5, half a turn past the start.
    const double turns = std::fmod(elapsed / kTurnSeconds, 1.0);
    m_rotationImageView->setAngle(m_spinFrom + 2 * std::numbers::pi * turns);
}

void RXCustomRefreshView::rotationWithContentOffset(qreal offsetY) {
    // Six degrees a point after the first five, in either direction: an offset of -20 gives (20 -
    // 5) * 6 = 90 degrees, and 65 points give a full turn. While spinning the value is just
    // stored, for stopRefreshAnimation to show.
    m_restAngle = (std::abs(offsetY) - 5) * 6 * std::numbers::pi / 180.0;
    if (!isSpinning())
        m_rotationImageView->setAngle(m_restAngle);
}
