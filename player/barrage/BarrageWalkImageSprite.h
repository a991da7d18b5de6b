/*
 * Combines straight-line track movement with image content, so that a picture can fly across the
 * canvas.
 */
#pragma once

#include "player/barrage/BarrageTextProtocol.h"
#include "player/barrage/BarrageWalkSprite.h"

class BarrageWalkImageSprite : public BarrageWalkSprite, public BarrageImageProtocol {
public:
    QString spriteClassName() const override { return QStringLiteral("BarrageWalkImageSprite"); }
    bool setValueForKey(const QString &key, const QVariant &value) override {
        /* Image keys come first; whatever setImageValue declines is offered to the walking sprite. */
        return setImageValue(key, value) || BarrageWalkSprite::setValueForKey(key, value);
    }

protected:
    std::shared_ptr<BarrageSpriteView> bindingView() override { return makeImageView(); }
};
