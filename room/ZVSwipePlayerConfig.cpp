/*
 * Turns the screen's size into the room's layouts and pan decisions, keeping no state between
 * calls. A pan first goes through movingState, whose state feeds verticalMovingFrames while the
 * drag is vertical; endState then picks the resting place from the room's last frame. The caller
 * holds the PanAxis and passes the same one throughout a pan.
 */
#include "room/ZVSwipePlayerConfig.h"

#include "platform/ui/system/Window.h"

#include <cmath>

ZVSwipePlayerConfig::ZVSwipePlayerConfig() : ZVSwipePlayerConfig(ui::Screen::mainScreen().bounds().size()) {}

ZVSwipePlayerConfig::ZVSwipePlayerConfig(const QSizeF &screen) {
    const double w = screen.width();
    const double h = screen.height();
    miniPlayerWidth = qint32((w - 10) * 0.5);
    // Integer arithmetic: the division truncates before the multiplication.
    miniPlayerHeight = miniPlayerWidth / 16 * 9;
    topPlayerHeight = qint32(w * 0.0625 * 9);
    topPlayerWidth = qint32(w);
    maxVerticalMovingHeight = qint32(h - 52);
    maxHorizontalMovingWidth = qint32(w);
}

namespace ZVSwipeGeometry {

Frames full(const ZVSwipePlayerConfig &c, const QSizeF &s) {
    return {QRectF(0, 0, s.width(), s.height()), QRectF(0, 0, c.topPlayerWidth, c.topPlayerHeight)};
}

Frames window(const ZVSwipePlayerConfig &c, const QSizeF &s) {
    const qreal w = s.width();
    // At 375 x 667 the player sits 2.75 points in, centring its 182 points in the visible half of
    // 187.5.
    return {QRectF(w / 2, c.maxVerticalMovingHeight - c.miniPlayerHeight, w, c.miniPlayerHeight),
            QRectF((w / 2 - c.miniPlayerWidth) / 2, 0, c.miniPlayerWidth, c.miniPlayerHeight)};
}

Frames card(const QRectF &frame) {
    return {frame, QRectF(0, 0, frame.width(), frame.height())};
}

// Once an axis is set, the other is shut out for the rest of the pan. Vertical tests come first: a
// small room moved by (20, -1) goes to Full, not OutRight.
ZVSwipeState movingState(qreal dx, qreal dy, bool isSmall, PanAxis &axis) {
    if (dy > 0 && !isSmall && !axis.horizontal) {
        axis.vertical = true;
        return ZVSwipeStateWindow;
    }
    if (isSmall && dy < 0 && !axis.horizontal) {
        axis.vertical = true;
        return ZVSwipeStateFull;
    }
    if (isSmall && dx > 15 && !axis.vertical) {
        axis.horizontal = true;
        return ZVSwipeStateOutRight;
    }
    if (isSmall && dx < -15 && !axis.vertical) {
        axis.horizontal = true;
        return ZVSwipeStateOutLeft;
    }
    return ZVSwipeStateNone;
}

bool verticalMovingFrames(const ZVSwipePlayerConfig &c, const QSizeF &s, ZVSwipeState state, qreal dy,
                          Frames *out) {
    const qreal range = c.maxVerticalMovingHeight - c.miniPlayerHeight;
    if (range <= 0)
        return false;
    // Progress runs from 0 at full to 1 at window, so a drag back up starts at 1 with negative dy.
    // With a range of 516, dy 258 gives 0.5: the room at (93.75, 258), the player at three
    // quarters size. Outside the range `out` stays untouched.
    const qreal p = dy / range + (state == ZVSwipeStateFull ? 1 : 0);
    if (!(p > 0 && p <= 1))
        return false;
    const qreal w = s.width();
    out->room = QRectF(p * w / 2, p * range, w, s.height());
    out->player = QRectF(0, 0, (1 - p / 2) * w, (1 - p / 2) * c.topPlayerHeight);
    return true;
}

ZVSwipeState endState(const ZVSwipePlayerConfig &c, const QSizeF &s, bool isSmall, const PanAxis &axis,
                      qreal dx, const QRectF &roomFrame) {
    const qreal w = s.width();
    if (!isSmall || axis.vertical)
        return roomFrame.y() > s.height() / 2 - c.miniPlayerHeight ? ZVSwipeStateWindow : ZVSwipeStateFull;
    // At width 375, leaving left needs more than 75 points of travel, while leaving right depends
    // on the room's x passing 281.25.
    if (dx < 0 && std::abs(dx) > w / 5)
        return ZVSwipeStateOutLeft;
    if (dx > 0 && std::abs(roomFrame.x()) > 0.75 * w)
        return ZVSwipeStateOutRight;
    return ZVSwipeStateNone;
}

} // namespace ZVSwipeGeometry
