#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

// The view of one sprite on the canvas. It is not a widget: the canvas paints every sprite
// view itself in one pass, so a thousand comments cost one widget. A label's text arrives
// already rasterised (BarrageTextRasterizer), so painting never lays out text.
class BarrageSpriteView {
public:
    enum class Kind { Plain, Label, Image };

    explicit BarrageSpriteView(Kind kind = Kind::Plain) : m_kind(kind) {}

    Kind kind() const { return m_kind; }

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha) { m_alpha = alpha; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &c) { m_backgroundColor = c; }
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal w) { m_borderWidth = w; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c) { m_borderColor = c; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal r) { m_cornerRadius = r; }
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips) { m_clipsToBounds = clips; }

    bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool enabled) { m_userInteraction = enabled; }
    void setTapAction(std::function<void()> action) { m_tapAction = std::move(action); }
    void tap() const;

    // Content: a label's rasterised text (drawn at `offset` from the view's origin, at its own
    // size) or an image view's image (scaled to the view's bounds).
    const QImage &image() const { return m_image; }
    void setContent(const QImage &image, const QSizeF &fittingSize, const QPointF &offset = {});
    QSizeF sizeThatFits() const { return m_fittingSize; }
    void sizeToFit() { m_frame.setSize(m_fittingSize); }

    // As the phone's views answer: only an interactive, visible view takes a touch, and only
    // inside its bounds. `point` is in the view's own coordinates.
    bool hitTest(const QPointF &point) const;

    // Where painting may reach: the frame, and a label's image where it overhangs (a shadow).
    QRectF paintedRect() const;

    // Paints the view in the canvas's coordinates.
    void paint(QPainter &painter, qreal devicePixelRatio) const;

private:
    Kind m_kind;
    QRectF m_frame;
    qreal m_alpha = 1.0;
    bool m_hidden = false;
    QColor m_backgroundColor = Qt::transparent;
    qreal m_borderWidth = 0;
    QColor m_borderColor = Qt::transparent;
    qreal m_cornerRadius = 0;
    bool m_clipsToBounds = false;
    bool m_userInteraction = false;
    std::function<void()> m_tapAction;
    QImage m_image;
    QSizeF m_fittingSize;
    QPointF m_imageOffset;
    QSizeF m_imageSize; // in points
};
