#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <vector>

namespace ui {

class StepsDrawnAlone;

// The beat the window's picture changes on. A source that repaints at a steady rate anyway (a
// playing video, at each of its pictures) beats it as it asks for its repaint; a small
// animation that moves on the beat asks for its own repaint in the same turn, so both are
// painted and sent to the screen together: one paint of the window a picture, not a second
// stream of repaints beside the video's. Without beats, or with beats too far apart for a
// motion, an animation keeps its own timer.
class FrameBeat : public QObject {
    Q_OBJECT
public:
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

signals:
    void beaten();

private:
    static constexpr int kKept = 4;
    double m_last = -1;
    double m_intervals[kKept] = {};
    int m_count = 0;                      // intervals kept, at most kKept
    int m_next = 0;                       // where the next one goes
    bool m_beating = false;               // a beat is going out
    QPointer<const QWidget> m_lastWindow; // where its picture changes what (none: anywhere)
    QRect m_lastArea;
    const QWidget *m_gathering = nullptr; // the window whose picture's draw steps join now
    std::vector<StepsDrawnAlone *> m_joined;
};

} // namespace ui
