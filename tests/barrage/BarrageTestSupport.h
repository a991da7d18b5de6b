/*
 * Builds barrage sprites of a known size and activates them directly, with no renderer or
 * dispatcher, so that a test sets the canvas bounds, the related sprites and the time itself. A
 * test makes a sprite with one of the two builders, adds what it needs, such as a click action,
 * and then activates it.
 */
#pragma once

#include "player/barrage/BarrageFloatSprite.h"
#include "player/barrage/BarrageWalkSprite.h"

#include <memory>

namespace barragetest {

// A walking sprite of a fixed size (its plain view has no content of its own).
inline std::shared_ptr<BarrageWalkSprite> walker(QSizeF size, double speed = 100, uint direction = 1,
                                                 uint tracks = 40) {
    auto s = std::make_shared<BarrageWalkSprite>();
    s->setMandatorySize(size);
    s->setSpeed(speed);
    s->setDirection(direction);
    s->setTrackNumber(tracks);
    return s;
}

// Takes a duration where the walking sprite takes a speed, without a default.
inline std::shared_ptr<BarrageFloatSprite> floater(QSizeF size, double duration, uint direction = 1,
                                                   uint tracks = 40) {
    auto s = std::make_shared<BarrageFloatSprite>();
    s->setMandatorySize(size);
    s->setDuration(duration);
    s->setDirection(direction);
    s->setTrackNumber(tracks);
    return s;
}

inline void activate(const BarrageSpritePtr &sprite, const QRectF &bounds, const BarrageSpriteList &related,
                     double timestamp = 0) {
    BarrageActivationContext context;
    context.canvasBounds = bounds;
    context.relatedSprites = related;
    context.timestamp = timestamp;
    sprite->activeWithContext(context);
}

} // namespace barragetest
