/*
 * Holds what one sprite shows and paints it in canvas coordinates: background, then content, then
 * border on top. The painter's state is saved and restored only when there is decoration, clipping
 * or partial opacity, so a bare label skips that cost. Hit testing and painting use the same alpha
 * limit, so a view too faint to be drawn takes no touch either.
 */
#include "player/barrage/BarrageSpriteView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

void BarrageSpriteView::tap() const {
    if (m_tapAction)
        m_tapAction();
}

void BarrageSpriteView::setContent(const QImage &image, const QSizeF &fittingSize, const QPointF &offset) {
    m_image = image;
    m_fittingSize = fittingSize;
    m_imageOffset = offset;
    // Size in points: an image 200 pixels wide at ratio 2 counts as 100. It may differ from the
    // fitting size, since a label's image is cropped to its ink.
    m_imageSize = image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

bool BarrageSpriteView::hitTest(const QPointF &point) const {
    if (!m_userInteraction || m_hidden || m_alpha < 0.01)
        return false;
    return bounds().contains(point);
}

QRectF BarrageSpriteView::paintedRect() const {
    if (m_kind != Kind::Label || m_image.isNull())
        return m_frame;
    return m_frame | QRectF(m_frame.topLeft() + m_imageOffset, m_imageSize);
}

namespace {
// Whole device pixels keep the raster engine on its unscaled blit and the text crisp.
qreal snap(qreal v, qreal dpr) {
    // At ratio 2, 10.3 becomes round(20.6) / 2 = 10.5.
    return std::round(v * dpr) / dpr;
}
} // namespace

void BarrageSpriteView::paint(QPainter &painter, qreal dpr) const {
    if (m_hidden || m_alpha < 0.01)
        return;
    const bool decorated = m_backgroundColor.alpha() > 0 || (m_borderWidth > 0 && m_borderColor.alpha() > 0);
    const bool clipped = m_clipsToBounds || m_cornerRadius > 0;
    const bool saved = decorated || clipped || m_alpha < 1.0;
    if (saved) {
        painter.save();
        // Multiplied, not replaced, so an opacity already set on the painter still counts: 0.5
        // over 0.5 gives 0.25.
        if (m_alpha < 1.0)
            painter.setOpacity(painter.opacity() * m_alpha);
    }
    QPainterPath shape;
    if (clipped || (decorated && m_cornerRadius > 0))
        shape.addRoundedRect(m_frame, m_cornerRadius, m_cornerRadius);
    if (m_backgroundColor.alpha() > 0) {
        if (m_cornerRadius > 0)
            painter.fillPath(shape, m_backgroundColor);
        else
            painter.fillRect(m_frame, m_backgroundColor);
    }
    // Set after the background, which is already filled in its own shape; intersecting keeps
    // whatever clip the canvas has in force.
    if (clipped)
        painter.setClipPath(shape, Qt::IntersectClip);
    if (!m_image.isNull()) {
        if (m_kind == Kind::Image) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(m_frame, m_image);
        } else {
            painter.drawImage(QPointF(snap(m_frame.x() + m_imageOffset.x(), dpr),
                                      snap(m_frame.y() + m_imageOffset.y(), dpr)),
                              m_image);
        }
    }
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // The phone draws a layer border inside the bounds.
        const qreal half = m_borderWidth / 2;
        // A stroke is centred on its path, so a border 4 wide needs the rectangle pulled in by 2
        // on each side to stay within the frame.
        const QRectF inner = m_frame.adjusted(half, half, -half, -half);
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        if (m_cornerRadius > 0)
            painter.drawRoundedRect(inner, m_cornerRadius, m_cornerRadius);
        else
            painter.drawRect(inner);
    }
    if (saved)
        painter.restore();
}
