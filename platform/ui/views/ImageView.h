#pragma once

#include "platform/ui/views/View.h"

#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QTimer>

namespace ui {

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

// Shows a picture, or cycles through animation frames. Its natural size is its picture's size in points.
// The picture can be clipped to the view's corner radius (cornerRadius(), antialiased) or to a circle,
// with a border drawn over its edge; with cap insets it is stretched as a nine-patch (the corners
// kept, the edges and the middle stretched), as the phone's resizable images.
class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode m);

    QList<QPixmap> animationImages() const { return m_frames; }
    void setAnimationImages(const QList<QPixmap> &frames);
    double animationDuration() const { return m_duration; } // seconds per cycle
    void setAnimationDuration(double seconds);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }
    int currentFrame() const { return m_frame; }

    // A circle as large as the shorter side; it wins over the corner radius.
    bool isCircular() const { return m_circular; }
    void setCircular(bool circular);
    void setBorder(const QColor &color, qreal width);
    QColor borderColor() const { return m_borderColor; }
    qreal borderWidth() const { return m_borderWidth; }

    // Points of the picture's edges that keep their size; empty for a plain picture.
    QMargins capInsets() const { return m_caps; }
    void setCapInsets(const QMargins &caps);

    QSizeF sizeThatFits(const QSizeF &size) const override;

    // How many pictures were scaled for the size they were shown at so far (every view's).
    static qint64 picturesScaled();

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void drawPicture(QPainter &p, const QPixmap &pm, const QRectF &box);
    QPixmap m_image;
    // The picture scaled to the size it was last shown at, in device pixels, and what it was made
    // from: a scrolling list repaints its pictures at every step.
    QPixmap m_scaled;
    qint64 m_scaledFrom = 0;
    ContentMode m_mode = ContentMode::ScaleToFill;
    QList<QPixmap> m_frames;
    double m_duration = 0;
    int m_frame = 0;
    QTimer m_timer;
    bool m_circular = false;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    QMargins m_caps;
};

} // namespace ui
