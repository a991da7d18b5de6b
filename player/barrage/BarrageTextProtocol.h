/*
 * Holds what a sprite shows, text or an image, apart from how the sprite moves. A sprite class
 * such as BarrageFloatTextSprite inherits one of these beside its movement base, offers it
 * descriptor keys through the protected setter and gets its view from the protected make function.
 */
#pragma once

#include "player/barrage/BarrageActivationContext.h"
#include "player/barrage/BarrageTextRasterizer.h"

#include <QVariant>

#include <memory>
#include <optional>

class BarrageSpriteView;

// The label properties shared by the walking and the floating text sprites.
class BarrageTextProtocol {
public:
    QString text() const { return m_style.text; }
    void setText(const QString &text) { m_style.text = text; }
    QColor textColor() const { return m_style.textColor; }
    void setTextColor(const QColor &c) { m_style.textColor = c; }
    double fontSize() const { return m_style.fontSize; }
    // Stored as given; the limit of 1 to 256 pixels applies when the font is made, so 500 reads
    // back as 500 but is drawn at 256.
    void setFontSize(double size) { m_style.fontSize = size; }
    QString fontFamily() const { return m_style.fontFamily; }
    void setFontFamily(const QString &family) { m_style.fontFamily = family; }
    QColor shadowColor() const { return m_style.shadowColor; }
    void setShadowColor(const QColor &c) { m_style.shadowColor = c; }
    QSizeF shadowOffset() const { return m_style.shadowOffset; }
    void setShadowOffset(const QSizeF &offset) { m_style.shadowOffset = offset; }
    std::optional<BarrageAttributedText> attributedText() const { return m_style.attributedText; }
    // An engaged value wins over `text` even when it has no runs; nullopt brings the plain text
    // back.
    void setAttributedText(std::optional<BarrageAttributedText> text) {
        m_style.attributedText = std::move(text);
    }

    const BarrageTextStyle &textStyle() const { return m_style; }

protected:
    // Protected, so a sprite cannot be deleted through a pointer to this base, and the destructor
    // need not be virtual.
    ~BarrageTextProtocol() = default;
    bool setTextValue(const QString &key, const QVariant &value);
    // A label showing the text, rasterised once through the context's image cache.
    std::shared_ptr<BarrageSpriteView> makeLabel(const BarrageActivationContext *context) const;

private:
    // The image cache derives its key from this, so sprites with equal plain-text styles share one
    // image.
    BarrageTextStyle m_style;
};

// The image view property shared by the walking and the floating image sprites.
class BarrageImageProtocol {
public:
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

protected:
    ~BarrageImageProtocol() = default;
    bool setImageValue(const QString &key, const QVariant &value);
    // Needs no context, unlike makeLabel(): the image is already pixels, with nothing to rasterise
    // or cache.
    std::shared_ptr<BarrageSpriteView> makeImageView() const;

private:
    QImage m_image;
};
