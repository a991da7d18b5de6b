#pragma once

#include "player/barrage/BarrageSprite.h"

// A sprite that stands still, centred across the canvas on a track, for `duration` seconds,
// fading in and out when asked to.
class BarrageFloatSprite : public BarrageSprite {
public:
    static constexpr uint kMaxTracks = 80;

    QString spriteClassName() const override { return QStringLiteral("BarrageFloatSprite"); }
    bool setValueForKey(const QString &key, const QVariant &value) override;

    double duration() const { return m_duration; }
    void setDuration(double duration);
    uint direction() const { return m_direction; } // 1 stacks from the top, others from the bottom
    void setDirection(uint direction) { m_direction = direction; }
    uint trackNumber() const { return m_trackNumber; }
    void setTrackNumber(uint n) { m_trackNumber = n; }
    double fadeInTime() const { return m_fadeInTime; }
    void setFadeInTime(double t) { m_fadeInTime = t; }
    double fadeOutTime() const { return m_fadeOutTime; }
    void setFadeOutTime(double t) { m_fadeOutTime = t; }

    double estimateActiveTime() const { return m_remaining; }

    void activeWithContext(const BarrageActivationContext &context) override;
    void updateWithTime(double time) override;

protected:
    QPointF originInBounds(const QRectF &bounds, const BarrageSpriteList &sprites) override;
    bool validWithTime(double time) override;

private:
    double m_duration = 1.0;
    uint m_direction = 1;
    uint m_trackNumber = 40;
    double m_fadeInTime = 0;
    double m_fadeOutTime = 0;
    double m_remaining = 1.0;
};
