#pragma once

#include "player/barrage/BarrageActivationContext.h"
#include "player/barrage/BarrageDescriptor.h"

// Builds sprites from descriptors. Only the sprite classes below can be named: a name taken
// from a descriptor never reaches anything else.
class BarrageSpriteFactory {
public:
    // None when the name is empty or names no sprite class; parameters naming no property
    // of the class are ignored.
    static BarrageSpritePtr createSpriteWithDescriptor(const BarrageDescriptor &descriptor);
    static bool isSpriteClassName(const QString &name);
};
