/*
 * Moves sprites between the waiting, active and dead lists, one tick per call of
 * dispatchSprites(). A tick first retires active sprites that are no longer valid, then compares
 * the delegate's time with that of the previous tick: forwards, due sprites start; backwards, dead
 * ones are revived. The delegate supplies the time, may refuse a start and hears of each start and
 * end.
 */
#include "player/barrage/BarrageDispatcher.h"

#include "player/barrage/BarrageSprite.h"

void BarrageDispatcher::setDelegate(BarrageDispatcherDelegate *delegate) {
    m_delegate = delegate;
    // The first window opens at the new delegate's present time, so sprites due before that are
    // not started.
    m_previousTime = currentTime();
}

void BarrageDispatcher::addSprite(const BarrageSpritePtr &sprite) {
    if (sprite)
        m_waiting.append(sprite);
}

double BarrageDispatcher::currentTime() const {
    return m_delegate ? m_delegate->timeForBarrageDispatcher(this) : 0;
}

bool BarrageDispatcher::shouldActiveSprite(const BarrageSpritePtr &sprite) const {
    return m_delegate ? m_delegate->shouldActiveSprite(sprite) : true;
}

void BarrageDispatcher::activeSprite(const BarrageSpritePtr &sprite) {
    if (m_delegate)
        m_delegate->willActiveSprite(sprite);
}

void BarrageDispatcher::deactiveSprite(const BarrageSpritePtr &sprite) {
    if (m_delegate)
        m_delegate->willDeactiveSprite(sprite);
}

void BarrageDispatcher::dispatchSprites() {
    // Retire, keeping the order of the rest (one pass, no shifting per removal).
    BarrageSpriteList stillActive;
    stillActive.reserve(m_active.size());
    // The walk is over a copy, and m_active keeps its old content until every retiring sprite has
    // been reported to the delegate.
    const BarrageSpriteList active = m_active;
    for (const auto &sprite : active) {
        if (sprite->isValid()) {
            stillActive.append(sprite);
            continue;
        }
        if (m_cacheDeadSprites)
            m_dead.append(sprite);
        deactiveSprite(sprite);
    }
    m_active = std::move(stillActive);

    const double now = currentTime();
    const double prev = m_previousTime;
    if (now >= prev) {
        BarrageSpriteList stillWaiting;
        const BarrageSpriteList waiting = std::exchange(m_waiting, {});
        for (const auto &sprite : waiting) {
            const double late = now - sprite->delay();
            if (late < 0) {
                stillWaiting.append(sprite);
            } else if (late < now - prev && late <= kMaxLateness) {
                if (shouldActiveSprite(sprite)) {
                    // The delegate is told before the append, so the active list it can read does
                    // not yet hold the new sprite.
                    activeSprite(sprite);
                    m_active.append(sprite);
                }
            } else if (m_cacheDeadSprites) {
                m_dead.append(sprite);
            }
        }
        // Sprites added while activating (a delegate may receive) wait for the next tick.
        stillWaiting.append(m_waiting);
        m_waiting = std::move(stillWaiting);
    } else {
        // Time went back. Dead sprites due later than now wait again, one due exactly now may
        // start at once, and the rest stay dead. Without cached dead sprites there is nothing to
        // bring back.
        BarrageSpriteList stillDead;
        const BarrageSpriteList dead = std::exchange(m_dead, {});
        for (const auto &sprite : dead) {
            if (sprite->delay() > now) {
                m_waiting.append(sprite);
            } else if (sprite->delay() == now && shouldActiveSprite(sprite)) {
                activeSprite(sprite);
                m_active.append(sprite);
            } else {
                stillDead.append(sprite);
            }
        }
        stillDead.append(m_dead);
        m_dead = std::move(stillDead);
    }
    m_previousTime = now;
}

void BarrageDispatcher::deactiveAllSprites() {
    while (!m_active.isEmpty()) {
        // A counted copy, so the sprite outlives its removal from the list.
        const BarrageSpritePtr sprite = m_active.first();
        if (m_cacheDeadSprites)
            m_dead.append(sprite);
        deactiveSprite(sprite);
        m_active.removeFirst();
    }
}
