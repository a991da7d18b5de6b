/*
 * Turns a descriptor's class name into a sprite through a fixed table of makers, then hands the
 * sprite each parameter by key. The sprite comes back without a view, which is built on
 * activation.
 */
#include "player/barrage/BarrageSpriteFactory.h"

#include "player/barrage/BarrageFloatImageSprite.h"
#include "player/barrage/BarrageFloatTextSprite.h"
#include "player/barrage/BarrageWalkImageSprite.h"
#include "player/barrage/BarrageWalkTextSprite.h"

#include <QHash>

#include <functional>

namespace {

using Maker = std::function<BarrageSpritePtr()>;

// The lambda makes a new T on every call, so two descriptors with the same name never share a
// sprite.
template <class T> std::pair<QString, Maker> entry(const char *name) {
    return {QString::fromLatin1(name), [] { return std::make_shared<T>(); }};
}

// Built on the first call and constant from then on, so iterators into it stay valid.
const QHash<QString, Maker> &classes() {
    static const QHash<QString, Maker> map{
        entry<BarrageSprite>("BarrageSprite"),
        entry<BarrageWalkSprite>("BarrageWalkSprite"),
        entry<BarrageWalkTextSprite>("BarrageWalkTextSprite"),
        entry<BarrageWalkImageSprite>("BarrageWalkImageSprite"),
        entry<BarrageFloatSprite>("BarrageFloatSprite"),
        entry<BarrageFloatTextSprite>("BarrageFloatTextSprite"),
        entry<BarrageFloatImageSprite>("BarrageFloatImageSprite"),
    };
    return map;
}

} // namespace

BarrageSpritePtr BarrageSpriteFactory::createSpriteWithDescriptor(const BarrageDescriptor &descriptor) {
    const QString name = descriptor.spriteName();
    if (name.isEmpty())
        return nullptr;
    const auto it = classes().constFind(name);
    if (it == classes().cend())
        return nullptr;
    BarrageSpritePtr sprite = it.value()();
    if (!sprite)
        return nullptr;
    // The result is ignored on purpose: a refused parameter leaves that property at its default
    // and the others still apply. The call is virtual, so keys of the derived class are reached
    // too.
    for (auto p = descriptor.params().cbegin(); p != descriptor.params().cend(); ++p)
        sprite->setValueForKey(p.key(), p.value());
    return sprite;
}

bool BarrageSpriteFactory::isSpriteClassName(const QString &name) {
    return classes().contains(name);
}
