/*
 * Joins the standing-still sprite with the label properties, so a fixed comment shows text.
 */
#pragma once

#include "player/barrage/BarrageFloatSprite.h"
#include "player/barrage/BarrageTextProtocol.h"

class BarrageFloatTextSprite : public BarrageFloatSprite, public BarrageTextProtocol {
public:
    QString spriteClassName() const override { return QStringLiteral("BarrageFloatTextSprite"); }
    /* Text keys are tried first; a key or value they refuse goes on to the float sprite's own. */
    bool setValueForKey(const QString &key, const QVariant &value) override {
        return setTextValue(key, value) || BarrageFloatSprite::setValueForKey(key, value);
    }

protected:
    std::shared_ptr<BarrageSpriteView> bindingView() override { return makeLabel(activation()); }
};
