#pragma once

#include "platform/ui/views/StepsDrawnAlone.h"
#include "platform/ui/views/WindowBufferDraw.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;
class QWindow;

namespace ui {

// Puts the steps of a window's only mover on the screen from a thread of its own, while nothing
// else in the window moves and each of the mover's looks is kept (a loading icon turning over a
// stalled video): the main thread then sleeps between the frames instead of waking 30 times a
// second for a step that is one put of pixels drawn before.
//
// The main thread hands the steps over (FrameBeat, once a mover has put kept looks for a whole
// turn) and takes them back before anything that may change what lies under or over the mover
// reaches the screen: a widget shown, hidden, moved, resized, raised, added or removed anywhere;
// a paint over the mover's square; an expose of its window; a draw straight into the window over
// its square (a picture's, another view's); a picture's beat; another mover. Taking back returns
// once no put of the worker can follow, so what the main thread sends after it lands after the
// worker's last put. The worker gives the steps back by itself when the mover names a look that
// is not kept.
class StepWorker {
public:
    struct Plan {
        const void *owner = nullptr; // the steps handed over
        // Only compared, never used: a window being destroyed (its marks going with it) still matches.
        const QWindow *window = nullptr;
        QRect rect; // the mover's square, the window's coordinates
        WindowBufferDraw::InRequestTarget target;
        QPoint at; // the square's top left, device pixels
        std::vector<std::pair<StepsDrawnAlone::LookKey, QImage>> looks;
        // Called on the worker at each frame: the look to show now, or none when it stays.
        std::function<std::optional<StepsDrawnAlone::LookKey>()> lookNow;
        StepsDrawnAlone::LookKey shown; // on the screen when handed over
        // Called on the main thread once the steps came back (taken or given back).
        std::function<void()> ended;
    };

    static StepWorker &shared();

    // Main thread: the worker puts the plan's steps from the next frame on.
    void start(Plan plan);
    // Main thread: takes the steps back; returns once no put of the worker can follow.
    void stop();
    // Main thread: takes them back when they are `owner`'s, or when they go to `window`
    // (over `area`, the window's coordinates, when one is given).
    void stopFor(const void *owner);
    void stopOver(const QWindow *window, const QRegion &area = QRegion());
    bool running() const { return m_running.load(std::memory_order_acquire); }
    // Steps the worker put since the program started.
    static qint64 steps();

    static constexpr int kFrameMs = 33;

private:
    StepWorker() = default;
    static void shutDown();
    void run();
    void end(std::unique_lock<std::mutex> &lock, bool queued);
    void watchEvents(bool on);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Plan> m_plan;
    quint64 m_generation = 0;
    bool m_quit = false;
    std::atomic<bool> m_running = false;
    std::thread m_thread;
    QObject *m_watcher = nullptr;
};

} // namespace ui
