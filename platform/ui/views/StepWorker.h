#pragma once

#include "platform/ui/views/StepsDrawnAlone.h"
#include "platform/ui/views/WindowBufferDraw.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QObject;
class QWindow;

namespace ui {

// Puts what changes in a window from a thread of its own while nothing else there changes, so
// that the main thread sleeps instead of waking for each change:
// - the steps of the window's only mover, each a look kept from before (a loading icon turning
//   over a stalled video), on the worker's own frames;
// - or a video's pictures, each with the kept cover over it, put by the decoder's thread as it
//   makes them (putPicture), with the steps of the window's movers drawn alone elsewhere (the
//   reward's shake) on the pictures' beat. Pictures that stop coming (a stall) give all back.
//
// The main thread hands the work over (FrameBeat) and takes it back before anything that may
// change what lies under or over the plan's area reaches the screen: a widget shown, hidden,
// moved, resized or raised over the area, or added to or removed from one there; a paint over the
// area; an expose of its window; a draw straight into the window over the area (a picture's,
// another view's); a picture's beat; a mover added or removed. Taking back returns once no put of
// the worker can follow, so what the main thread sends after it lands after the worker's last
// put. The worker gives the work back by itself (queued) when a mover names a look that is not
// kept or a picture cannot be put as planned.
class StepWorker {
public:
    // A mover's steps: where they go, the looks kept, the look of each frame (StepsDrawnAlone).
    using Mover = StepsDrawnAlone::Handed;
    // A video's pictures, put as the decoder makes them.
    struct Pictures {
        const void *source = nullptr;                 // the view they are shown in: putPicture's `source`
        QPoint at;                                    // the view's top left, device pixels
        QSize size;                                   // the view's size, device pixels
        QImage::Format format = QImage::Format_RGB32; // the window buffer's
        // Writes `picture` with what lies over it into `buffer` (the view's size and the format
        // above); false, when it cannot be put so (a picture of another size).
        std::function<bool(const QImage &picture, QImage &buffer)> compose;
    };
    struct Plan {
        const void *owner = nullptr; // the work handed over
        // Only compared, never used: a window being destroyed (its marks going with it) still matches.
        const QWindow *window = nullptr;
        QRegion area; // all it puts, the window's coordinates
        WindowBufferDraw::InRequestTarget target;
        std::vector<Mover> movers;
        std::optional<Pictures> pictures; // without it, the movers step on the worker's frames
        // Called on the main thread once the work came back (taken or given back).
        std::function<void()> ended;
    };

    static StepWorker &shared();

    // Main thread: the worker puts the plan's steps from the next frame on.
    void start(Plan plan);
    // Main thread: takes the steps back; returns once no put of the worker can follow.
    void stop();
    // Main thread: takes the work back when it is `owner`'s or holds `owner`'s steps, or when it
    // goes to `window` (over `area`, the window's coordinates, when one is given).
    void stopFor(const void *owner);
    void stopOver(const QWindow *window, const QRegion &area = QRegion());
    bool running() const { return m_running.load(std::memory_order_acquire); }
    // Any thread (the decoder's, as it makes a picture for the view `source`): puts `picture` with
    // what lies over it and steps the movers, when the plan running puts `source`'s pictures;
    // false, putting nothing, otherwise (the picture then goes to the main thread as any other).
    bool putPicture(const void *source, const QImage &picture);
    // Steps the worker put since the program started.
    static qint64 steps();

    static constexpr int kFrameMs = 33;
    // Pictures put by the worker that stop coming for this long give the work back (a stall).
    static constexpr int kPictureGapMs = 100;

private:
    StepWorker() = default;
    static void shutDown();
    void run();
    void end(std::unique_lock<std::mutex> &lock, bool queued);
    void watchEvents(bool on);
    // Puts each mover's look of the moment (the lock held); false when one is not kept.
    bool stepMovers();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Plan> m_plan;
    std::chrono::steady_clock::time_point m_lastPicture;
    SharedPictures m_shared; // the pictures with their cover, as put
    QImage m_composed;       // or, where the server shares no memory, sent in requests
    quint64 m_generation = 0;
    bool m_quit = false;
    std::atomic<bool> m_running = false;
    std::thread m_thread;
    QObject *m_watcher = nullptr;
};

} // namespace ui
