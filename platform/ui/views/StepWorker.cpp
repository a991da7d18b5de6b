#include "platform/ui/views/StepWorker.h"

#include "platform/ui/views/StraightDrawing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace ui {

namespace {

// Where `widget` would lie in its window at `pos` (its parent's coordinates) with `size`.
QRect rectInWindow(const QWidget *widget, QPoint pos, QSize size) {
    const QWidget *parent = widget->parentWidget();
    return QRect(parent && !widget->isWindow() ? parent->mapTo(widget->window(), pos) : QPoint(), size);
}

// What may change what lies under or over the worker's area: takes its work back before it shows.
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
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            if (receiver->isWidgetType() && !static_cast<QWidget *>(receiver)->isWindow())
                changedWidget(static_cast<QWidget *>(receiver), event);
            else if (receiver->isWidgetType() || receiver->isWindowType())
                m_worker->stop();
            break;
        case QEvent::ParentChange:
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
    // A widget inside a window shown, hidden, moved, resized, raised, or given or losing a child:
    // the work stops when that changes pixels of its area (where the widget is, and was).
    void changedWidget(QWidget *widget, QEvent *event) {
        // A widget that cannot be seen changes nothing by moving or being given children.
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::HideToParent &&
            !widget->isVisible())
            return;
        QRegion where = rectInWindow(widget, widget->pos(), widget->size());
        if (event->type() == QEvent::Move)
            where += rectInWindow(widget, static_cast<QMoveEvent *>(event)->oldPos(), widget->size());
        else if (event->type() == QEvent::Resize)
            where += rectInWindow(widget, widget->pos(), static_cast<QResizeEvent *>(event)->oldSize());
        m_worker->stopOver(widget->window()->windowHandle(), where);
    }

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
        m_lastPicture = std::chrono::steady_clock::now();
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
    if (m_plan &&
        (m_plan->owner == owner || std::any_of(m_plan->movers.begin(), m_plan->movers.end(),
                                               [owner](const Mover &m) { return m.steps == owner; })))
        end(lock, false);
}

void StepWorker::stopOver(const QWindow *window, const QRegion &area) {
    if (!running())
        return;
    std::unique_lock lock(m_mutex);
    if (m_plan && m_plan->window == window && (area.isEmpty() || area.intersects(m_plan->area)))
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

bool StepWorker::putPicture(const void *source, const QImage &picture) {
    if (!running())
        return false;
    std::unique_lock lock(m_mutex);
    if (!m_plan || !m_plan->pictures || m_plan->pictures->source != source)
        return false;
    const Pictures &pictures = *m_plan->pictures;
    // Into memory shared with the server where it can be, else sent in the requests.
    QImage *shared = m_shared.next(m_plan->target, pictures.size, pictures.format);
    if (!shared && (m_composed.size() != pictures.size || m_composed.format() != pictures.format))
        m_composed = QImage(pictures.size, pictures.format);
    QImage &composed = shared ? *shared : m_composed;
    const bool put = pictures.compose(picture, composed) &&
                     (shared ? (m_shared.put(m_plan->target, pictures.at), true)
                             : WindowBufferDraw::putInRequest(m_plan->target, pictures.at, composed));
    if (!put) {
        // The main thread shows it, and hands the pictures over again when it can.
        end(lock, true);
        return false;
    }
    StraightDrawing::countPictureByWorker();
    m_lastPicture = std::chrono::steady_clock::now();
    if (!stepMovers())
        end(lock, true);
    return true;
}

bool StepWorker::stepMovers() {
    for (Mover &mover : m_plan->movers) {
        const std::optional<StepsDrawnAlone::LookKey> key = mover.lookNow();
        if (!key || *key == mover.shown)
            continue;
        const auto look = std::find_if(mover.looks.begin(), mover.looks.end(),
                                       [&](const auto &kept) { return kept.first == *key; });
        // A look never drawn here: the main thread draws it, and hands the steps over again.
        if (look == mover.looks.end() ||
            !WindowBufferDraw::putInRequest(m_plan->target, mover.at, look->second))
            return false;
        mover.shown = *key;
        StraightDrawing::countPutByWorker();
    }
    return true;
}

void StepWorker::run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_plan) {
            m_wake.wait(lock, [this] { return m_quit || m_plan.has_value(); });
            continue;
        }
        const quint64 generation = m_generation;
        const auto changed = [&] { return m_quit || m_generation != generation; };
        if (m_plan->pictures) {
            // The movers step with the pictures; only watched for the pictures stopping.
            const auto gap = std::chrono::milliseconds(kPictureGapMs);
            while (!changed()) {
                if (m_wake.wait_until(lock, m_lastPicture + gap, changed))
                    break;
                if (Clock::now() >= m_lastPicture + gap) {
                    end(lock, true);
                    lock.lock();
                    break;
                }
            }
            continue;
        }
        // A frame after the hand-over, then every frame; a late wake-up starts the count again.
        Clock::time_point next = Clock::now() + std::chrono::milliseconds(kFrameMs);
        while (!changed()) {
            if (m_wake.wait_until(lock, next, changed))
                break;
            const Clock::time_point now = Clock::now();
            next += std::chrono::milliseconds(kFrameMs);
            if (next <= now)
                next = now + std::chrono::milliseconds(kFrameMs);
            if (!stepMovers()) {
                end(lock, true);
                lock.lock();
                break;
            }
        }
    }
}

} // namespace ui
