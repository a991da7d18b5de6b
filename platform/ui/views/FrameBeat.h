#pragma once

#include <QObject>

namespace ui {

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

    // One repaint of the source (call it as the repaint is asked for).
    void beat();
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
    int m_count = 0; // intervals kept, at most kKept
    int m_next = 0;  // where the next one goes
};

} // namespace ui
