#include "platform/ui/views/StepWorker.h"

#include "platform/ui/views/StraightDrawing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace ui {

namespace {

// What may change what lies under or over a mover: takes its steps back before it shows.
class EventWatcher : public QObject {
public:
    explicit EventWatcher(StepWorker *worker) : m_worker(worker) {}

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::WindowStateChange:
            if (receiver->isWidgetType() || receiver->isWindowType())
                m_worker->stop();
            break;
        case QEvent::Expose:
        case QEvent::ScreenChangeInternal:
        case QEvent::PlatformSurface:
        case QEvent::Close:
            m_worker->stop();
            break;
        case QEvent::Paint:
            if (receiver->isWidgetType()) {
                auto *widget = static_cast<QWidget *>(receiver);
                QWidget *top = widget->window();
                const QRect painted = static_cast<QPaintEvent *>(event)->region().boundingRect();
                m_worker->stopOver(top->windowHandle(),
                                   QRegion(painted.translated(widget->mapTo(top, QPoint()))));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    StepWorker *m_worker;
};

} // namespace

StepWorker &StepWorker::shared() {
    static StepWorker *worker = new StepWorker;
    return *worker;
}

// The worker ends with the application object, before the X connection it puts on goes.
void StepWorker::shutDown() {
    StepWorker &self = shared();
    {
        std::unique_lock lock(self.m_mutex);
        self.m_plan.reset();
        self.m_running = false;
        self.m_quit = true;
    }
    self.m_wake.notify_all();
    if (self.m_thread.joinable())
        self.m_thread.join();
    self.m_quit = false;
    self.m_watcher = nullptr; // a child of the application object, gone with it
}

qint64 StepWorker::steps() {
    return StraightDrawing::putByWorker();
}

void StepWorker::start(Plan plan) {
    stop();
    {
        std::unique_lock lock(m_mutex);
        m_plan = std::move(plan);
        ++m_generation;
        m_running = true;
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
            qAddPostRoutine(&StepWorker::shutDown);
        }
    }
    m_wake.notify_all();
    watchEvents(true);
}

void StepWorker::stop() {
    if (!running())
        return;
    std::unique_lock lock(m_mutex);
    end(lock, false);
}

void StepWorker::stopFor(const void *owner) {
    if (!running())
        return;
    std::unique_lock lock(m_mutex);
    if (m_plan && m_plan->owner == owner)
        end(lock, false);
}

void StepWorker::stopOver(const QWindow *window, const QRegion &area) {
    if (!running())
        return;
    std::unique_lock lock(m_mutex);
    if (m_plan && m_plan->window == window && (area.isEmpty() || area.intersects(m_plan->rect)))
        end(lock, false);
}

// Ends the plan (the lock held, released here); its end is told on the main thread, at once or,
// from the worker, queued.
void StepWorker::end(std::unique_lock<std::mutex> &lock, bool queued) {
    if (!m_plan)
        return;
    std::function<void()> ended = std::move(m_plan->ended);
    m_plan.reset();
    ++m_generation;
    m_running = false;
    lock.unlock();
    m_wake.notify_all();
    if (queued) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [this, ended = std::move(ended)] {
                    if (!running())
                        watchEvents(false);
                    if (ended)
                        ended();
                },
                Qt::QueuedConnection);
        return;
    }
    watchEvents(false);
    if (ended)
        ended();
}

void StepWorker::watchEvents(bool on) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!m_watcher)
        m_watcher = new EventWatcher(this);
    if (m_watcher->parent() != app)
        m_watcher->setParent(app);
    if (on)
        app->installEventFilter(m_watcher);
    else
        app->removeEventFilter(m_watcher);
}

void StepWorker::run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_plan) {
            m_wake.wait(lock, [this] { return m_quit || m_plan.has_value(); });
            continue;
        }
        // A frame after the hand-over, then every frame; a late wake-up starts the count again.
        const quint64 generation = m_generation;
        Clock::time_point next = Clock::now() + std::chrono::milliseconds(kFrameMs);
        while (!m_quit && m_generation == generation) {
            if (m_wake.wait_until(lock, next, [&] { return m_quit || m_generation != generation; }))
                break;
            const Clock::time_point now = Clock::now();
            next += std::chrono::milliseconds(kFrameMs);
            if (next <= now)
                next = now + std::chrono::milliseconds(kFrameMs);
            const std::optional<StepsDrawnAlone::LookKey> key = m_plan->lookNow();
            if (!key || *key == m_plan->shown)
                continue;
            const auto look = std::find_if(m_plan->looks.begin(), m_plan->looks.end(),
                                           [&](const auto &kept) { return kept.first == *key; });
            if (look == m_plan->looks.end() ||
                !WindowBufferDraw::putInRequest(m_plan->target, m_plan->at, look->second)) {
                // A look never drawn here: the main thread draws it, and hands the steps over again.
                end(lock, true);
                lock.lock();
                break;
            }
            m_plan->shown = *key;
            StraightDrawing::countPutByWorker();
        }
    }
}

} // namespace ui
