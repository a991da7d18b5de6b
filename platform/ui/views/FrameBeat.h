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
    // The time between the last two beats (seconds); 0 before the second.
    double interval() const { return m_interval; }
    // Whether the beats come at least every `seconds`: the last two were that close, and the
    // last one is no older than that.
    bool isBeatingEvery(double seconds) const;

signals:
    void beaten();

private:
    double m_last = -1;
    double m_interval = 0;
};

} // namespace ui
