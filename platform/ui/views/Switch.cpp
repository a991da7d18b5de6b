/*
 * Paints an on/off switch and tells the user's flips from those made by code. Both end in the
 * button's `toggled`, which repaints; a flag raised around `setChecked` keeps the code's own from
 * being announced.
 */
#include "platform/ui/views/Switch.h"

#include "platform/ui/views/View.h"

#include <QPainter>

namespace ui {

Switch::Switch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    ui::setFrame(this, QRectF(0, 0, 51, 31));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        update();
        if (!m_settingFromCode)
            emit valueChanged(on);
    });
}

void Switch::setOn(bool on) {
    // `setChecked` emits `toggled` before it returns, so the flag is up exactly while the handler
    // runs.
    m_settingFromCode = true;
    setChecked(on);
    m_settingFromCode = false;
}

void Switch::setOnTintColor(const QColor &c) {
    m_onTint = c;
    update();
}

QSize Switch::sizeHint() const {
    return QSize(51, 31);
}

void Switch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    p.setPen(isOn() ? Qt::NoPen : QPen(QColor(229, 229, 234), 1.5));
    p.setBrush(isOn() ? m_onTint : QColor(Qt::white));
    p.drawRoundedRect(track, radius, radius);
    // At 51 x 31 the track is 50 x 30 and the knob 27 wide, at x = 22 when on and 2 when off.
    const qreal knob = track.height() - 3;
    const qreal x = isOn() ? track.right() - 1.5 - knob : track.left() + 1.5;
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
    if (!isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 120));
        p.drawRoundedRect(track, radius, radius);
    }
}

} // namespace ui
