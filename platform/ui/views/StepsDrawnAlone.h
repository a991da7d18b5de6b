#pragma once

#include <QImage>
#include <QRect>

#include "platform/ui/views/WindowBufferDraw.h"

#include <functional>
#include <vector>

class QPainter;
class QPaintEvent;
class QWidget;

namespace ui {

// Whether an effect lies on `view` or on its way up to the window, or a widget stacked above
// `from` (`view` itself or one of its parents) or above any of their parents overlaps `view`:
// then what the window shows of `view` is known only to Qt's own repaint.
bool coveredOrAffected(const QWidget *view, const QWidget *from);

// A small view that moves on its own over a still screen (a turning icon over a stalled video)
// draws its steps alone: the pixels Qt last painted under it are kept, and each step puts them
// and the view's new look straight into the window's buffer and sends that rect to the screen,
// instead of a repaint of everything stacked under it. A step goes through Qt's repaint as any
// other when what lies under it may have changed since: before Qt painted the view whole once,
// after it moved or the window's pixel ratio changed, while something is stacked over it or an
// effect lies on the way up, and while a video is showing pictures under it (any within the last
// half second: a picture drawn into the window changes what lies under the view). A step on the
// beat of a picture drawn alone elsewhere in the window joins that picture's draw: both go to the
// screen together (FrameBeat::beatGathering); the steps of several views on one frame of the
// movers' clock go in one draw (FrameBeat::addMover).
class StepsDrawnAlone {
public:
    // `draw` paints the view's look with a painter in the view's own coordinates.
    StepsDrawnAlone(QWidget *view, std::function<void(QPainter &)> draw);

    // The view's paintEvent: keeps what Qt painted under the view (when this pass painted it
    // whole, straight into the window's buffer), then draws the view.
    void paint(QPaintEvent *event);
    // The view changed its look (within `changed`, the view's coordinates; none named: anywhere):
    // drawn alone when it can be, repainted through Qt otherwise (the whole view when nothing under
    // it is kept, so that the repaint keeps it).
    void step(const QRect &changed = QRect());
    // A step that joined a picture's draw: where it goes in the window, and its draw with a
    // painter on the window's buffer (no transform) between the buffer's beginPaint and endPaint.
    QRect area() const { return m_underAt; }
    void drawInto(QPainter &windowPainter);
    // A step that joined a picture's draw that did not happen: drawn by itself.
    void drawNow();
    // Steps of one window that joined a frame (FrameBeat): drawn in one draw of its buffer.
    static void drawTogether(const std::vector<StepsDrawnAlone *> &steps);

    qint64 stepsDrawnAlone() const { return m_drawnAlone; }
    // Its last draw's ticket (WindowBufferDraw), dropped when Qt paints it.
    DrawTicket *ticket() { return &m_ticket; }

private:
    bool canDrawAlone() const;
    // Whether a picture changed what lies under the view within the last moments.
    bool pictureLately() const;

    QWidget *m_view;
    std::function<void(QPainter &)> m_draw;
    QImage m_under;  // in device pixels, with the window's pixel ratio
    QRect m_underAt; // the view's rect in the window when it was kept
    double m_lastPicture = -1;
    qint64 m_drawnAlone = 0;
    DrawTicket m_ticket;
};

} // namespace ui
