#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// The presenter's decision for the pan under way or last made, and the target of a move.
enum ZVSwipeState : qint32 {
    ZVSwipeStateNone = 0,
    ZVSwipeStateFull = 1,
    ZVSwipeStateWindow = 2,
    ZVSwipeStateOutLeft = 3,
    ZVSwipeStateOutRight = 4,
};

// The settings of one presentation of the live room. Callers make a fresh one for every show;
// the defaults come from the screen's size (375 x 667: 375, 210, 182, 99, 615).
class ZVSwipePlayerConfig {
public:
    ZVSwipePlayerConfig();                              // from the main screen's bounds
    explicit ZVSwipePlayerConfig(const QSizeF &screen); // W x H in points

    bool draggable = true;
    bool rotatable = true;
    bool autoplay = true;
    bool cardWindowModel = false;
    qint32 miniPlayerWidth = 0;
    qint32 miniPlayerHeight = 0;
    qint32 topPlayerHeight = 0;
    qint32 topPlayerWidth = 0;
    qint32 maxVerticalMovingHeight = 0;
    qint32 maxHorizontalMovingWidth = 0;
    qint32 autoPlayLabelShowTime = 3;
    QString currentVideoTitle = QStringLiteral("");
    QString roomID;
};

// The presenter's frames and decisions as pure functions of the config and the screen's size.
// Frames: the room view's in its parent, the player's in the room view.
namespace ZVSwipeGeometry {

struct Frames {
    QRectF room;
    QRectF player;
};

Frames full(const ZVSwipePlayerConfig &config, const QSizeF &screen);
Frames window(const ZVSwipePlayerConfig &config, const QSizeF &screen);
Frames card(const QRectF &frame);

// The axis a pan has taken so far; set by the first decision that picks one.
struct PanAxis {
    bool vertical = false;
    bool horizontal = false;
};

// The state a pan in progress moves the room to, for its translation (dx, dy).
ZVSwipeState movingState(qreal dx, qreal dy, bool isSmall, PanAxis &axis);

// The frames of a vertical drag (states 1 and 2) at translation dy, when its progress lies in
// (0, 1]; the room view keeps the screen's size.
bool verticalMovingFrames(const ZVSwipePlayerConfig &config, const QSizeF &screen, ZVSwipeState state,
                          qreal dy, Frames *out);

// Where an ended pan takes the room. roomFrame is the room view's frame when it ended.
ZVSwipeState endState(const ZVSwipePlayerConfig &config, const QSizeF &screen, bool isSmall,
                      const PanAxis &axis, qreal dx, const QRectF &roomFrame);

} // namespace ZVSwipeGeometry
