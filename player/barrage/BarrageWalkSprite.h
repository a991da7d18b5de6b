#pragma once

#include "player/barrage/BarrageSprite.h"

enum BarrageWalkDirection : uint {
    BarrageWalkDirectionR2L = 1,
    BarrageWalkDirectionL2R = 2,
    BarrageWalkDirectionT2B = 3,
    BarrageWalkDirectionB2T = 4,
};

// A sprite that crosses the canvas in a straight line at a constant speed, on a track where
// it neither overlaps nor catches up with the comments already moving its way.
class BarrageWalkSprite : public BarrageSprite {
public:
    static constexpr double kDefaultSpeed = 30.0;
    static constexpr uint kMaxTracks = 160;

    QString spriteClassName() const override { return QStringLiteral("BarrageWalkSprite"); }
    bool setValueForKey(const QString &key, const QVariant &value) override;

    double speed() const { return m_speed; }
    // A speed that is not a positive number is ignored: at 0 a comment would never leave the
    // canvas and its track would stay blocked for good.
    void setSpeed(double speed);
    uint direction() const { return m_direction; }
    void setDirection(uint direction) { m_direction = direction; }
    QPointF destination() const { return m_destination; }
    uint trackNumber() const { return m_trackNumber; }
    void setTrackNumber(uint n) { m_trackNumber = n; }

    // Seconds until the view has fully left the canvas.
    double estimateActiveTime() const;

protected:
    QPointF originInBounds(const QRectF &bounds, const BarrageSpriteList &sprites) override;
    QRectF rectWithTime(double time) override;
    bool validWithTime(double time) override;

private:
    double m_speed = kDefaultSpeed;
    uint m_direction = BarrageWalkDirectionR2L;
    QPointF m_destination;
    uint m_trackNumber = 40;
};
