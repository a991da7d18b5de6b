/*
 * Combines straight-line track movement with a text label, so that a written comment can fly
 * across the canvas.
 */
#pragma once

#include "player/barrage/BarrageTextProtocol.h"
#include "player/barrage/BarrageWalkSprite.h"

class BarrageWalkTextSprite : public BarrageWalkSprite, public BarrageTextProtocol {
public:
    QString spriteClassName() const override { return QStringLiteral("BarrageWalkTextSprite"); }
    bool setValueForKey(const QString &key, const QVariant &value) override {
        /* Text keys come first; whatever setTextValue declines is offered to the walking sprite. */
        return setTextValue(key, value) || BarrageWalkSprite::setValueForKey(key, value);
    }

protected:
    std::shared_ptr<BarrageSpriteView> bindingView() override { return makeLabel(activation()); }
};
