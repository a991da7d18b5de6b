#pragma once

#include "platform/ui/views/WindowBufferDraw.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace ui {

class StepsDrawnAlone;
struct Stacking;

// The area of a widget that changes often (a video: the owner) drawn straight into its window's
// buffer with everything that lies over it, in the order Qt would paint it, and sent to the
// screen: the owner's own look, then what its later siblings paint over it, kept as pictures
// (the cover), and the movers among them (StepsDrawnAlone: flying comments, a turning icon, a
// shake) drawn in their places between those pictures, at their look of the moment. So a picture
// of the video, or a step of one of the movers, is one draw of the area; nothing over it is
// repainted for it.
//
// The cover is made again only after Qt painted some of it. The area goes back to Qt's repaint
// (the owner's update(), which paints all that lies there) whenever it cannot know the pixels:
// the straight drawing switched off, the owner hidden, moved or resized since Qt last painted it
// there, something outside its siblings over it, an effect on the way up, or Qt painting over it
// by itself lately (a fade: its pictures then go with Qt's passes until Qt paints the owner's own
// repaint again). Each such time counts a fallback with its reason (StraightDrawing).
class StraightArea : public QObject {
public:
    // `drawOwn` paints the owner's whole look with a painter in the owner's coordinates.
    // `copyOwn`, where given, writes the same look into `buffer` (a window's buffer: 32 bits a
    // pixel, whole device pixels a point) with no painter: at `pixels` (device pixels of the
    // buffer, inside the owner, whose top left is at `at`), returning false, with nothing
    // written, when it cannot (a picture that is not of the owner's size, say).
    using CopyOwn = std::function<bool(QImage &buffer, QPoint at, const QRegion &pixels)>;
    StraightArea(QWidget *owner, std::function<void(QPainter &)> drawOwn, CopyOwn copyOwn = {});
    ~StraightArea() override;

    // The owner changed all of its look, and `beat` steps what moves with it (the movers over it,
    // which it draws in their places, and steps drawn alone elsewhere in the window that join its
    // draw: FrameBeat::beatGathering). Drawn straight, or, returning false, left to Qt's repaint
    // (asked for here; the steps elsewhere then draw by themselves).
    using Beat = std::function<std::vector<StepsDrawnAlone *>()>;
    bool changed(const Beat &beat);
    // Movers of this area that stepped (together on one frame): their parts drawn straight; false
    // when they go through Qt's repaint instead (asked for here).
    bool moversStepped(const std::vector<StepsDrawnAlone *> &movers);

    // For the owner's paintEvent, before it paints: Qt paints the owner where it stands now.
    void paintedByQt();
    // A mover of this area going away.
    void forget(StepsDrawnAlone *steps);

    // Draws of the area straight into the window so far.
    qint64 drawnCount() const { return m_drawn; }
    // Whether the last draw was copies (the owner's look and the cover over it, nothing moving).
    bool lastDrawCopied() const { return m_lastCopied; }
    // The cover as the last draw blended it, for any thread: `blend(buffer)` blends it over the
    // owner's whole look in `buffer` (the owner's size in device pixels, a window buffer's format);
    // none when the last draw was not copies.
    std::function<void(QImage &buffer)> coverBlend() const;
    // The area's pixels on the screen were put by someone else (StepWorker): Qt repaints it.
    void repaintWhole();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Layer {
        QImage picture; // device pixels, of the bounds of `area`, transparent where nothing is painted
        QPoint at;      // where it lies, in the owner's coordinates
        QRegion area;   // where it holds paint, in the owner's coordinates
    };
    struct Mover {
        QPointer<QWidget> view;
        StepsDrawnAlone *steps;
        QRect at;   // its rect, in the owner's coordinates
        QRect clip; // the part of it its parents show, in the owner's coordinates
    };
    // Where `w` lies in the owner's coordinates (it need not be inside the owner).
    QPoint placeOf(const QWidget *w) const;
    bool coverCurrent(const std::vector<QWidget *> &over) const;
    // Makes the cover of `over` (the owner's later siblings over it); false when it cannot be split
    // around its movers (an effect on the way down to one).
    bool makeCover(const std::vector<QWidget *> &over);
    // Whether no effect lies on a mover in `over` or on the way down to it.
    bool splitsAroundMovers(const std::vector<QWidget *> &over) const;
    void startLayer();
    void endLayer();
    bool holdsMover(const QWidget *w) const;
    // Renders `w`, which lies at `at` and shows within `inside` (the owner's coordinates), into
    // the layer being made, with its children or without.
    void coverDown(QWidget *w, const QRect &inside);
    void renderInto(QWidget *w, const QRect &at, const QRect &inside, bool children);
    void watch(QWidget *widget);
    void forgetMovers();
    // Whether the area may be drawn now (with the owner's stacking), counting why not.
    bool drawable(Stacking *stacking);
    // Draws `part` (the owner's coordinates) with what lies over it, and `elsewhere` steps.
    void draw(const QRegion &part, const std::vector<StepsDrawnAlone *> &elsewhere);
    void drawLayer(QPainter &painter, const Layer &layer, const QRegion &part) const;
    // The draw of `area` (the window's coordinates; `part` in the owner's) as copies: the owner's
    // look by `m_copyOwn`, the cover blended over it as Qt's painter blends it. Only with nothing
    // moving in it; false, with nothing written, when it cannot be.
    bool copyInto(QPaintDevice *device, const QRegion &area, QPoint offset, const QRegion &part) const;
    // Blends `layers` over `buffer` (`dpr` pixels a point) at `shown` (the owner's coordinates),
    // the owner's top left at `offset` (points).
    static void blendLayers(QImage &buffer, const std::vector<Layer> &layers, int dpr, QPoint offset,
                            const QRegion &shown);
    void drawMover(QPainter &painter, const Mover &mover, const QRegion &part) const;
    void repaintThroughQt(const QRegion &part);

    QWidget *m_owner;
    std::function<void(QPainter &)> m_drawOwn;
    CopyOwn m_copyOwn;

    std::vector<Layer> m_layers; // one more than the movers: a layer under each and one over all
    std::vector<Mover> m_movers;
    std::vector<QPointer<QWidget>> m_coverOf;
    bool m_coverStale = true;
    bool m_coverSplits = true; // false: an effect lies between the cover and a mover
    bool m_makingCover = false;
    QImage m_scratch; // where each layer is made, the owner's size

    // Qt painted over the area by itself since the owner's own repaint.
    bool m_movedOnItsOwn = true;
    bool m_repaintAsked = false; // the area asked for a repaint of its owner, not yet painted
    bool m_inOwnRepaint = false; // Qt's pass that paints it
    // Where Qt last painted the owner: its rect and the part its parents show, in the window.
    QRect m_paintedAt;
    QRegion m_paintedVisible;
    bool m_painted = false;

    DrawTicket m_ticket;
    qint64 m_drawn = 0;
    bool m_lastCopied = false;
};

} // namespace ui
