/*
 * Takes text and image properties from descriptor parameters and builds the views that show them.
 * The setters return false both for a key they do not know and for a value they refuse, which lets
 * a sprite class pass the pair on to its base. The make functions read the properties as they
 * stand, so a later change shows only in a view made afterwards.
 */
#include "player/barrage/BarrageTextProtocol.h"

#include "player/barrage/BarrageImageCache.h"
#include "player/barrage/BarrageSprite.h"
#include "player/barrage/BarrageSpriteView.h"

#include <QPixmap>

bool BarrageTextProtocol::setTextValue(const QString &key, const QVariant &value) {
    using namespace barrage_value;
    if (key == u"text")
        return toString(value, m_style.text);
    if (key == u"textColor")
        return toColor(value, m_style.textColor);
    if (key == u"fontSize")
        return toDouble(value, m_style.fontSize);
    if (key == u"fontFamily")
        return toString(value, m_style.fontFamily);
    if (key == u"shadowColor")
        return toColor(value, m_style.shadowColor);
    if (key == u"shadowOffset")
        return toSize(value, m_style.shadowOffset);
    // Once set, this is what the rasteriser draws, and the plain `text` is left out.
    if (key == u"attributedText") {
        if (value.metaType() == QMetaType::fromType<BarrageAttributedText>()) {
            m_style.attributedText = value.value<BarrageAttributedText>();
            return true;
        }
        if (value.metaType().id() == QMetaType::QString) { // a plain text is an attributed text without runs
            m_style.attributedText = BarrageAttributedText(value.toString());
            return true;
        }
    }
    return false;
}

std::shared_ptr<BarrageSpriteView>
BarrageTextProtocol::makeLabel(const BarrageActivationContext *context) const {
    auto view = std::make_shared<BarrageSpriteView>(BarrageSpriteView::Kind::Label);
    // With no context the label is rasterised afresh at one pixel per point; a context without a
    // cache still supplies its pixel ratio.
    const qreal dpr = context ? context->devicePixelRatio : 1.0;
    const BarrageRasterizedText text = context && context->imageCache
                                           ? context->imageCache->textImage(m_style, dpr)
                                           : BarrageTextRasterizer::rasterize(m_style, dpr);
    view->setContent(text.image, text.fittingSize, text.offset);
    return view;
}

bool BarrageImageProtocol::setImageValue(const QString &key, const QVariant &value) {
    if (key != u"image")
        return false;
    if (value.metaType().id() == QMetaType::QImage) {
        m_image = value.value<QImage>();
        return true;
    }
    // Converted once here, so building the view needs no further conversion.
    if (value.metaType().id() == QMetaType::QPixmap) {
        m_image = value.value<QPixmap>().toImage();
        return true;
    }
    return false;
}

std::shared_ptr<BarrageSpriteView> BarrageImageProtocol::makeImageView() const {
    auto view = std::make_shared<BarrageSpriteView>(BarrageSpriteView::Kind::Image);
    // A null image fits 0 x 0, which leaves an empty frame unless the sprite has a mandatory size.
    // Otherwise the size is in points: 200 x 100 pixels at ratio 2 gives 100 x 50.
    view->setContent(m_image, m_image.isNull() ? QSizeF(0, 0) : m_image.deviceIndependentSize());
    return view;
}
