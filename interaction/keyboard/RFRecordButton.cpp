/*
 * Turns mouse events into the phases of a touch. A left press starts tracking, moves report
 * crossings of the button's edge and the side the pointer is on, and the left release ends
 * tracking with an inside or outside action. Moves and releases without a tracked press run no
 * action. After construction the look changes only when the owner asks for it.
 */
#include "interaction/keyboard/RFRecordButton.h"

#include <QMouseEvent>
#include <QPainter>

RFRecordButton::RFRecordButton(QWidget *parent) : ui::Button(parent) {
    setTitleColor(Qt::darkGray);
    setPixelFont(16);
    setCornerRadius(5);
    setButtonStateWithNormal();
    hide();
}

void RFRecordButton::setButtonStateWithRecording() {
    setBackgroundColor(QColor(214, 215, 220));
    setTitle(QStringLiteral("松开 结束"));
}

void RFRecordButton::setButtonStateWithNormal() {
    setBackgroundColor(QColor(247, 247, 247));
    setTitle(QStringLiteral("按住 说话"));
}

void RFRecordButton::run(const Action &action) {
    if (action)
        action(this);
}

void RFRecordButton::mousePressEvent(QMouseEvent *e) {
    ui::Button::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // One touch-down a press, before the highlight shows.
    m_tracking = true;
    m_inside = true;
    run(recordTouchDownAction);
}

void RFRecordButton::mouseMoveEvent(QMouseEvent *e) {
    ui::Button::mouseMoveEvent(e);
    if (!m_tracking)
        return;
    const bool inside = rect().contains(e->position().toPoint());
    // A crossing runs two actions in one move: leaving runs the exit action, then the outside one.
    if (inside != m_inside)
        run(inside ? recordTouchDragEnterAction : recordTouchDragExitAction);
    m_inside = inside;
    run(inside ? recordTouchDragInsideAction : recordTouchDragOutsideAction);
}

void RFRecordButton::mouseReleaseEvent(QMouseEvent *e) {
    ui::Button::mouseReleaseEvent(e);
    if (!m_tracking || e->button() != Qt::LeftButton)
        return;
    // Cleared first, so a move delivered while the action runs reports no drag.
    m_tracking = false;
    run(rect().contains(e->position().toPoint()) ? recordTouchUpInsideAction : recordTouchUpOutsideAction);
}

void RFRecordButton::paintEvent(QPaintEvent *e) {
    ui::Button::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgbF(0.6f, 0.6f, 0.6f), 0.5));
    p.setBrush(Qt::NoBrush);
    // Inset by half the 0.5 pen width, which keeps the whole stroke inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
}
