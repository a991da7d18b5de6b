#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include "platform/ui/views/StepWorker.h"

#include <functional>
#include <vector>

namespace ui {

class StepsDrawnAlone;

// The beat the window's picture changes on, and the frames what moves on its own steps on.
//
// A source that repaints at a steady rate anyway (a playing video, at each of its pictures) beats
// it as it asks for its repaint. What moves on its own (a turning icon, a shake: a mover) steps on
// the frames of one clock shared by all of them rather than on a timer of its own, so that steps
// that fall due together are drawn together: one wake-up and one draw of each window's buffer for
// all of them, and a step on a picture's beat goes to the screen with that picture. The frames:
//
//   pictures beat                 | a frame is                  | the clock
//   ------------------------------+-----------------------------+--------------------------------
//   at least every kFollowSeconds | each picture's beat         | only watches for the beat to
//   (they are the frames)         |                             | stop (kWatchMs after the last)
//   seldom, or not at all         | each tick, and each picture | ticks kFrameSeconds after the
//                                 | beat between the ticks      | last frame, tick or picture
//
// The clock runs only while some mover is added.
class FrameBeat : public QObject {
    Q_OBJECT
public:
    // A video's picture rate: each step as often as a video would show one.
    static constexpr double kFrameSeconds = 1.0 / 30;
    // Beats this close on average are the frames (a video of some 22 pictures a second or more).
    static constexpr double kFollowSeconds = 0.045;

    static FrameBeat &shared();

    // One repaint of the source (call it as the repaint is asked for): of `area` of `window`
    // (the window's coordinates), or of anywhere when no window is named.
    void beat(const QWidget *window = nullptr, const QRect &area = QRect());
    // The beat of a picture about to be drawn straight into `window`'s buffer at `area`: what
    // steps alone on it in that window (StepsDrawnAlone) joins the picture's draw instead of
    // sending a draw of its own to the screen. Returns the steps that joined, for the caller to
    // draw with the picture (or each by itself when the picture goes through a repaint instead).
    std::vector<StepsDrawnAlone *> beatGathering(const QWidget *window, const QRect &area);
    // A step that can be drawn alone in `window`: true when it joined a picture's draw (see
    // beatGathering), false when it has to draw itself.
    bool join(StepsDrawnAlone *steps, const QWidget *window);
    // While a beat goes out: whether its picture changes some of `area` of `window`.
    bool isChanging(const QWidget *window, const QRect &area) const;
    // The mean time between the last few beats (seconds); 0 before the second.
    double interval() const;
    // Whether the beats come at least every `seconds`: on average over the last few, with the
    // last one no older than two such intervals. A video's pictures arrive a few milliseconds
    // early or late; one late picture does not end the beat, a stall or a slower video does.
    bool isBeatingEvery(double seconds) const;

    // `step` is called on every frame from now on, until `mover` is removed or destroyed (adding
    // it again only changes its step). A step shows the mover's look for the time it is called
    // at; one drawn alone (StepsDrawnAlone::step) joins the frame's draw.
    void addMover(QObject *mover, std::function<void()> step);
    void removeMover(const QObject *mover);
    bool isMoving(const QObject *mover) const;
    // Whether the pictures' beat is the frames now (see the table above).
    bool followsPictures() const;
    // Whether the only mover's steps are put from a thread of their own now (StepWorker): once
    // it put kept looks for a whole turn with no pictures beating. Any beat, mover added or
    // removed, or change the worker watches for takes them back onto the clock.
    bool handedOff() const;
    // Hands a video's pictures to the worker (`plan`, its pictures named), with the steps of
    // every mover, each then put on the pictures' beat: when each mover's steps can be handed
    // over (StepsDrawnAlone::handed) and go to the pictures' window. The clock stops until they
    // come back; false, handing nothing over, otherwise.
    bool handOffPictures(StepWorker::Plan plan);

signals:
    void beaten();

private:
    static constexpr int kFrameMs = 33;
    static constexpr int kWatchMs = 90;
    struct Mover {
        QPointer<QObject> object;
        const QObject *key;
        std::function<void()> step;
    };
    FrameBeat();
    void tick();
    // Hands the only mover's steps to the worker when it can take them; the clock stops then.
    void handOff();
    // The steps came back: the clock takes them again.
    void takenBack();
    // Steps every mover; with `drawHere`, steps drawn alone are gathered (join) and each window's
    // drawn together at the end.
    void stepMovers(bool drawHere);

    static constexpr int kKept = 4;
    double m_last = -1;
    quint64 m_clockInstalls = 0; // Clock::installs() when the beats were read
    double m_intervals[kKept] = {};
    int m_count = 0;                      // intervals kept, at most kKept
    int m_next = 0;                       // where the next one goes
    bool m_beating = false;               // a beat is going out
    QPointer<const QWidget> m_lastWindow; // where its picture changes what (none: anywhere)
    QRect m_lastArea;
    const QWidget *m_gathering = nullptr; // the window whose picture's draw steps join now
    std::vector<StepsDrawnAlone *> m_joined;
    std::vector<Mover> m_movers;
    QTimer m_clock;
    bool m_gatheringFrame = false; // a tick's steps join its draws, in any window
    std::vector<std::pair<const QWidget *, StepsDrawnAlone *>> m_frameSteps;
};

} // namespace ui
