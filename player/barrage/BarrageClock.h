#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// The time on which sprites move, driven by the frames of the window's movers (ui::FrameBeat: a
// playing video's pictures, a steady clock otherwise), so that the comments step with the video
// and with whatever else moves over it, in one draw a frame: each frame adds the monotonic time
// gone by, times the speed. Pausing is speed 0, so frames go on while paused. With nothing to move
// its owner lets it sleep: the frames stop until wake(), and the time then catches up as if they
// had gone on. Under a ManualClock it takes no frames; tests call update() for each.
class BarrageClock {
public:
    using Handler = std::function<void(double time)>;

    static std::unique_ptr<BarrageClock> clockWithHandler(Handler handler);
    explicit BarrageClock(Handler handler);
    ~BarrageClock();
    BarrageClock(const BarrageClock &) = delete;
    BarrageClock &operator=(const BarrageClock &) = delete;

    bool isLaunched() const { return m_launched; }
    double time() const { return m_time; }
    double speed() const { return m_speed; }

    void start();
    void pause();
    void stop();
    void setSpeed(double speed);
    // Stops the refreshes of a launched clock until wake(); the time keeps running.
    void sleep();
    void wake();
    // Whether a launched clock refreshes (it is launched and not asleep).
    bool isRefreshing() const { return m_launched && !m_asleep; }

    // One frame.
    void update();

private:
    void reset();
    void updateTime();
    void takeFrames(bool take);

    Handler m_handler;
    std::unique_ptr<QObject> m_mover; // its place among the frames' movers
    bool m_launched = false;
    bool m_asleep = false;
    double m_time = 0; // never reset, not even by stop()
    double m_speed = 1.0;
    double m_pausedSpeed = 1.0;
    qint64 m_previousNs = 0;
};
