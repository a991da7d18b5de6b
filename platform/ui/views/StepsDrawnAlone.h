#pragma once

#include <QImage>
#include <QRect>

#include "platform/ui/views/WindowBufferDraw.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPaintEvent;
class QWidget;

namespace ui {

class StraightArea;
struct Stacking;

// The steps of a view that moves on its own (a turning icon, a shake, flying comments: a mover),
// drawn straight to the screen rather than through a repaint of everything stacked under it.
//
// Over a video (in the cover of a StraightArea) a step is drawn by the area: its part of the
// area, the picture under it and what lies over it, in order (StraightArea::moversStepped), or
// with the area's next picture when it falls on that picture's beat.
//
// Elsewhere (over a still screen: the reward's shake over the chat rows) the pixels Qt last
// painted under the view are kept, and each step puts them and the view's new look straight into
// the window's buffer and sends that rect to the screen. A step goes through Qt's repaint as any
// other when what lies under it may have changed since: before Qt painted the view whole once,
// after it moved or the window's pixel ratio changed, while something is stacked over it or an
// effect lies on the way up, and while a video is showing pictures under it (any within the last
// half second). A step on the beat of a picture drawn straight elsewhere in the window joins that
// picture's draw: both go to the screen together (FrameBeat::beatGathering); the steps of several
// views on one frame of the movers' clock go in one draw (FrameBeat::addMover).
//
// A mover paints all of itself: its children, if it shows any, are not drawn with its steps (it
// then steps through Qt's repaint).
class StepsDrawnAlone {
public:
    // `draw` paints the view's look with a painter in the view's own coordinates.
    StepsDrawnAlone(QWidget *view, std::function<void(QPainter &)> draw);
    ~StepsDrawnAlone();
    StepsDrawnAlone(const StepsDrawnAlone &) = delete;
    StepsDrawnAlone &operator=(const StepsDrawnAlone &) = delete;

    // The view's paintEvent: keeps what Qt painted under the view (when this pass painted it
    // whole, straight into the window's buffer), then draws the view.
    void paint(QPaintEvent *event);
    // The view changed its look (within `changed`, the view's coordinates; none named: anywhere):
    // drawn straight when it can be, repainted through Qt otherwise (the whole view when nothing
    // under it is kept, so that the repaint keeps it).
    void step(const QRect &changed = QRect());
    // A step that joined a picture's draw: where it goes in the window, and its draw with a
    // painter on the window's buffer (no transform) between the buffer's beginPaint and endPaint.
    QRect area() const { return m_underAt; }
    void drawInto(QPainter &windowPainter);
    // Draws `steps` into a window's buffer (`device`, between its beginPaint and endPaint): each
    // kept look put as it is, with no painter; `painter` (made on the device when first needed,
    // or the caller's) for the rest.
    static void drawAllInto(const std::vector<StepsDrawnAlone *> &steps, QPaintDevice *device,
                            std::optional<QPainter> &painter);
    // A step that joined a picture's draw that did not happen: drawn by itself.
    void drawNow();
    // Steps that joined one frame (FrameBeat), drawn together: one draw of each window's buffer.
    static void drawTogether(const std::vector<StepsDrawnAlone *> &steps);

    // A view whose look is one of a few (the phases of a turn, the steps of a shake) names the look
    // it shows now: each look over what lies under the view is then drawn once, and its pixels are
    // put back as they are on the steps that show it again, with no painter. At most kKeptLooks are
    // kept; all are forgotten whenever what lies under the view changes, and at forgetLooks() (the
    // looks behind the names changed).
    using LookKey = std::pair<qint64, qint64>;
    void nameLooks(std::function<LookKey()> key) { m_lookKey = std::move(key); }
    void forgetLooks();
    // A view whose looks follow the time alone (a turn) gives a clock of them: `clock` makes, on
    // the main thread, a function that any thread may call on each frame from then on for the look
    // to show at that moment (none: the look stays). With it, once the view put kept looks for a
    // whole turn and nothing else in its window moves, its steps can be put from a thread of their
    // own (StepWorker, handOff).
    using LookClock = std::function<std::optional<LookKey>()>;
    void lookOverTime(std::function<LookClock()> clock) { m_lookClock = std::move(clock); }
    // The steps as a thread of their own puts them (StepWorker): where, the looks kept, the clock.
    struct Handed {
        const void *steps = nullptr;
        QRect rect; // the view's square, the window's coordinates
        QPoint at;  // its top left, device pixels
        std::vector<std::pair<LookKey, QImage>> looks;
        LookClock lookNow;
        LookKey shown; // on the screen now
    };
    // The steps to hand over, when they can be: drawn alone now, each look kept, the window's
    // pictures put in their requests (its `target`).
    std::optional<Handed> handed(WindowBufferDraw::InRequestTarget *target);
    // Hands the steps over to StepWorker when they can be (handed). `ended` is called on the main
    // thread when they come back.
    bool handOff(std::function<void()> ended);

    // Steps that reached the screen without a repaint through Qt.
    qint64 stepsDrawnAlone() const { return m_drawnAlone; }
    // Its last draw's ticket (WindowBufferDraw), dropped when Qt paints it.
    DrawTicket *ticket() { return &m_ticket; }

    // What a StraightArea needs of the movers in its cover.
    static StepsDrawnAlone *of(const QWidget *view);
    static const std::vector<StepsDrawnAlone *> &all();
    QWidget *view() const { return m_view; }
    bool paintsAllOfItsView() const;
    void setDrawnBy(StraightArea *area) { m_drawnBy = area; }
    StraightArea *drawnBy() const { return m_drawnBy; }
    // Where it changed since its last draw (its coordinates), forgotten as it is read.
    QRect takeChanged();
    // Its look, drawn by its area with a painter in the view's coordinates.
    void drawnWithArea(QPainter &painter);

private:
    bool canDrawAlone(const Stacking &stacking) const;
    // Whether a picture changed what lies under the view within the last moments.
    bool pictureLately() const;
    // The look named now over what lies under the view, drawn when first named; null when the
    // view names none.
    const QImage *keptLook();
    // Puts the kept look into the window's `buffer` (device pixels) as it is; false when there
    // is none to put there.
    bool putKeptLook(QImage &buffer);
    void forgetUnder();

    QWidget *m_view;
    std::function<void(QPainter &)> m_draw;
    StraightArea *m_drawnBy = nullptr;
    QRect m_changed;
    QImage m_under;  // in device pixels, with the window's pixel ratio
    QRect m_underAt; // the view's rect in the window when it was kept
    static constexpr std::size_t kKeptLooks = 32;
    std::function<LookKey()> m_lookKey;
    std::vector<std::pair<LookKey, QImage>> m_looks; // in device pixels, as m_under
    std::function<LookClock()> m_lookClock;
    bool m_lookDrawn = false; // keptLook drew the look it returned
    int m_keptInARow = 0;     // steps put from kept looks since a look was last drawn
    double m_lastPicture = -1;
    qint64 m_drawnAlone = 0;
    DrawTicket m_ticket;
};

} // namespace ui
