#pragma once

#include <QList>
#include <QRectF>

#include <memory>

class BarrageSprite;
class BarrageImageCache;

// The names under which the renderer hands activation data to sprites; the context below
// carries one field per name.
inline constexpr char kDriftloomContextCanvasBounds[] = "kDriftloomContextCanvasBounds";
inline constexpr char kDriftloomContextRelatedSpirts[] = "kDriftloomContextRelatedSpirts";
inline constexpr char kDriftloomContextTimestamp[] = "kDriftloomContextTimestamp";

using BarrageSpritePtr = std::shared_ptr<BarrageSprite>;
using BarrageSpriteList = QList<BarrageSpritePtr>;

struct BarrageActivationContext {
    QRectF canvasBounds;              // kDriftloomContextCanvasBounds
    BarrageSpriteList relatedSprites; // kDriftloomContextRelatedSpirts (empty: none)
    double timestamp = 0;             // kDriftloomContextTimestamp
    // Where labels get their rasterised text, and at which pixel density. Without a cache a
    // sprite rasterises for itself.
    BarrageImageCache *imageCache = nullptr;
    qreal devicePixelRatio = 1.0;
};
