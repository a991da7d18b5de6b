#pragma once

#include "player/barrage/BarrageActivationContext.h"

class BarrageDispatcher;

class BarrageDispatcherDelegate {
public:
    virtual void willActiveSprite(const BarrageSpritePtr &sprite) = 0;
    virtual void willDeactiveSprite(const BarrageSpritePtr &sprite) = 0;
    virtual bool shouldActiveSprite(const BarrageSpritePtr &) { return true; }
    virtual double timeForBarrageDispatcher(const BarrageDispatcher *) { return 0; }

protected:
    ~BarrageDispatcherDelegate() = default;
};

// Keeps the waiting, active and dead sprites and decides on every tick which start and which
// end. A sprite starts only in the tick whose time window (previous tick, now] it fell due
// in, and never more than 0.5 s late.
class BarrageDispatcher {
public:
    static constexpr double kMaxLateness = 0.5;

    const BarrageSpriteList &waitingSprites() const { return m_waiting; }
    const BarrageSpriteList &activeSprites() const { return m_active; }
    const BarrageSpriteList &deadSprites() const { return m_dead; }
    bool cacheDeadSprites() const { return m_cacheDeadSprites; }
    void setCacheDeadSprites(bool cache) { m_cacheDeadSprites = cache; }
    BarrageDispatcherDelegate *delegate() const { return m_delegate; }
    // Not owned; the previous time becomes the delegate's current time.
    void setDelegate(BarrageDispatcherDelegate *delegate);

    void addSprite(const BarrageSpritePtr &sprite);
    void dispatchSprites();
    void deactiveAllSprites();
    double currentTime() const;

private:
    bool shouldActiveSprite(const BarrageSpritePtr &sprite) const;
    void activeSprite(const BarrageSpritePtr &sprite);
    void deactiveSprite(const BarrageSpritePtr &sprite);

    BarrageSpriteList m_waiting, m_active, m_dead;
    bool m_cacheDeadSprites = false;
    BarrageDispatcherDelegate *m_delegate = nullptr;
    double m_previousTime = 0;
};
