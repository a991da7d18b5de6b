/*
 * Joins the float sprite's placement and timing with a picture as its view; a key the image part
 * accepts never reaches the float sprite.
 */
#pragma once

#include "player/barrage/BarrageFloatSprite.h"
#include "player/barrage/BarrageTextProtocol.h"

class BarrageFloatImageSprite : public BarrageFloatSprite, public BarrageImageProtocol {
public:
    QString spriteClassName() const override { return QStringLiteral("BarrageFloatImageSprite"); }
    bool setValueForKey(const QString &key, const QVariant &value) override {
        return setImageValue(key, value) || BarrageFloatSprite::setValueForKey(key, value);
    }

protected:
    std::shared_ptr<BarrageSpriteView> bindingView() override { return makeImageView(); }
};
