#pragma once

#include "platform/ui/views/BlurCache.h"
#include "platform/ui/views/View.h"

#include <QImage>
#include <QPixmap>

namespace ui {

// A blurred, tinted copy of a picture filling the view (the phone's dark or light blur effect over a
// backdrop). The blur is made off the main thread by the shared BlurCache; until it arrives the view
// shows the style's tint alone. A result for a picture the view no longer shows is dropped.
class BlurView : public View {
    Q_OBJECT
public:
    explicit BlurView(BlurStyle style = BlurStyle::Dark, QWidget *parent = nullptr);

    BlurStyle style() const { return m_style; }
    void setStyle(BlurStyle style);
    qreal blurRadius() const { return m_radius; } // in points
    void setBlurRadius(qreal radius);

    QImage image() const { return m_source; }
    void setImage(const QImage &image);
    void setImage(const QPixmap &image) { setImage(image.toImage()); }

    // What the view paints now, scaled up to fill it: null while the blur is being made.
    QImage blurredImage() const { return m_blurred; }
    int staleResultsDropped() const { return m_stale; }

    void setCache(BlurCache *cache) { m_cache = cache; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void request();

    BlurStyle m_style;
    qreal m_radius = 20;
    QImage m_source;
    QImage m_blurred;
    quint64 m_generation = 0;
    int m_stale = 0;
    BlurCache *m_cache = nullptr;
};

} // namespace ui
