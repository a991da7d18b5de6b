/*
 * Declares a view for a still picture or a timed cycle of frames, and the modes for placing it.
 * The still picture and the frames are stored separately, so stopping the cycle brings the still
 * picture back.
 */
#pragma once

#include "platform/ui/View.h"

#include <QList>
#include <QPixmap>
#include <QTimer>

namespace ui {

// ScaleToFill ignores the picture's proportions, AspectFit and AspectFill keep them, and Center
// does not scale at all.
enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

// Shows a picture, or cycles through animation frames. Its natural size is its picture's size in points.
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

    QSizeF sizeThatFits(const QSizeF &size) const override;

signals:
    // Emitted on every setImage() call, even for the same picture, but not when animation frames
    // change.
    void imageChanged();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
    QList<QPixmap> m_frames;
    double m_duration = 0;
    int m_frame = 0;
    // Its active state is the sole record of whether the view is animating.
    QTimer m_timer;
};

} // namespace ui
