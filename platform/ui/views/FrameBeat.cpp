#include "platform/ui/views/FrameBeat.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/views/StepWorker.h"
#include "platform/ui/views/StepsDrawnAlone.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace ui {

FrameBeat &FrameBeat::shared() {
    static FrameBeat *beat = new FrameBeat;
    return *beat;
}

FrameBeat::FrameBeat() {
    // Repeating: while nothing else sets the frames, each tick leaves the clock running for the
    // next rather than taking it down and setting it up again 30 times a second.
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &FrameBeat::tick);
}

void FrameBeat::beat(const QWidget *window, const QRect &area) {
    StepWorker::shared().stop(); // a picture changes what lies under the steps
    const double now = Clock::monotonicSeconds();
    if (m_clockInstalls != Clock::installs()) {
        // Beats of another clock: their spacing means nothing on this one.
        m_clockInstalls = Clock::installs();
        m_last = -1;
        m_count = 0;
        m_next = 0;
    }
    m_lastWindow = window;
    m_lastArea = area;
    if (m_last >= 0) {
        m_intervals[m_next] = now - m_last;
        m_next = (m_next + 1) % kKept;
        m_count = std::min(m_count + 1, kKept);
    }
    m_last = now;
    const bool outer = !m_beating;
    m_beating = true;
    emit beaten();
    if (outer && !m_movers.empty() && !m_gatheringFrame) {
        // The movers step with the picture. While pictures are the frames the clock only watches
        // for them to stop; otherwise its next tick comes a frame after this one, filling the
        // gap to the next picture rather than falling just before it.
        m_clock.start(followsPictures() ? kWatchMs : kFrameMs);
        stepMovers(false);
    }
    if (outer)
        m_beating = false;
}

std::vector<StepsDrawnAlone *> FrameBeat::beatGathering(const QWidget *window, const QRect &area) {
    m_joined.clear();
    m_gathering = window;
    beat(window, area);
    m_gathering = nullptr;
    return std::exchange(m_joined, {});
}

bool FrameBeat::join(StepsDrawnAlone *steps, const QWidget *window) {
    if (m_gatheringFrame) {
        m_frameSteps.emplace_back(window, steps);
        return true;
    }
    if (!m_gathering || m_gathering != window)
        return false;
    if (std::find(m_joined.begin(), m_joined.end(), steps) == m_joined.end())
        m_joined.push_back(steps);
    return true;
}

bool FrameBeat::isChanging(const QWidget *window, const QRect &area) const {
    // A picture of no window named, or of a window since gone, may be anywhere.
    return m_beating && (!m_lastWindow || (m_lastWindow == window && m_lastArea.intersects(area)));
}

double FrameBeat::interval() const {
    if (m_count == 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < m_count; ++i)
        sum += m_intervals[i];
    return sum / m_count;
}

bool FrameBeat::isBeatingEvery(double seconds) const {
    const double mean = interval();
    // Beats read on another clock (a test's, since gone) say nothing of this one's.
    if (m_clockInstalls != Clock::installs())
        return false;
    const double since = Clock::monotonicSeconds() - m_last;
    return mean > 0 && mean <= seconds && since <= 2 * seconds;
}

void FrameBeat::addMover(QObject *mover, std::function<void()> step) {
    StepWorker::shared().stop(); // steps of more than one mover are drawn together here
    const auto it = std::find_if(m_movers.begin(), m_movers.end(),
                                 [mover](const Mover &m) { return m.key == mover && m.object; });
    if (it != m_movers.end()) {
        it->step = std::move(step);
        return;
    }
    m_movers.push_back({mover, mover, std::move(step)});
    if (!m_clock.isActive())
        m_clock.start(followsPictures() ? kWatchMs : kFrameMs);
}

void FrameBeat::removeMover(const QObject *mover) {
    StepWorker::shared().stop();
    std::erase_if(m_movers, [mover](const Mover &m) { return m.key == mover || !m.object; });
    if (m_movers.empty())
        m_clock.stop();
}

bool FrameBeat::isMoving(const QObject *mover) const {
    return std::any_of(m_movers.begin(), m_movers.end(),
                       [mover](const Mover &m) { return m.key == mover && m.object; });
}

bool FrameBeat::followsPictures() const {
    return isBeatingEvery(kFollowSeconds);
}

void FrameBeat::tick() {
    std::erase_if(m_movers, [](const Mover &m) { return !m.object; });
    if (m_movers.empty()) {
        m_clock.stop();
        return;
    }
    if (followsPictures()) {
        m_clock.start(kWatchMs);
        return;
    }
    if (m_clock.interval() != kFrameMs)
        m_clock.start(kFrameMs);
    stepMovers(true);
    handOff();
}

bool FrameBeat::handedOff() const {
    return StepWorker::shared().running();
}

void FrameBeat::handOff() {
    if (m_movers.size() != 1 || !m_movers.front().object || followsPictures() ||
        StepWorker::shared().running())
        return;
    StepsDrawnAlone *steps = StepsDrawnAlone::of(qobject_cast<QWidget *>(m_movers.front().object.data()));
    if (steps && steps->handOff([this] { takenBack(); }))
        m_clock.stop();
}

bool FrameBeat::handOffPictures(StepWorker::Plan plan) {
    if (StepWorker::shared().running())
        return false;
    for (const Mover &m : m_movers) {
        const auto *view = qobject_cast<const QWidget *>(m.object.data());
        StepsDrawnAlone *steps = view ? StepsDrawnAlone::of(view) : nullptr;
        WindowBufferDraw::InRequestTarget target;
        std::optional<StepsDrawnAlone::Handed> handed = steps ? steps->handed(&target) : std::nullopt;
        if (!handed || target.window != plan.target.window)
            return false;
        plan.area += handed->rect;
        plan.movers.push_back(std::move(*handed));
    }
    plan.ended = [this, ended = std::move(plan.ended)] {
        if (ended)
            ended();
        takenBack();
    };
    StepWorker::shared().start(std::move(plan));
    m_clock.stop();
    return true;
}

void FrameBeat::takenBack() {
    std::erase_if(m_movers, [](const Mover &m) { return !m.object; });
    if (!m_movers.empty() && !m_clock.isActive() && !StepWorker::shared().running())
        m_clock.start(followsPictures() ? kWatchMs : kFrameMs);
}

void FrameBeat::stepMovers(bool drawHere) {
    // A step may add or remove movers (one that can no longer be seen stands still): each of
    // those here now steps while it is still added.
    std::vector<QPointer<QObject>> movers;
    movers.reserve(m_movers.size());
    for (const Mover &m : m_movers)
        movers.push_back(m.object);
    m_gatheringFrame = drawHere;
    for (const QPointer<QObject> &object : movers) {
        const auto it = std::find_if(m_movers.begin(), m_movers.end(),
                                     [&](const Mover &m) { return object && m.object == object; });
        if (it != m_movers.end()) {
            const std::function<void()> step = it->step; // the step may remove its mover
            step();
        }
    }
    m_gatheringFrame = false;
    if (!drawHere)
        return;
    // Each window's steps, drawn together.
    std::vector<std::pair<const QWidget *, StepsDrawnAlone *>> steps = std::exchange(m_frameSteps, {});
    while (!steps.empty()) {
        const QWidget *window = steps.front().first;
        std::vector<StepsDrawnAlone *> together;
        for (const auto &[w, s] : steps)
            if (w == window && std::find(together.begin(), together.end(), s) == together.end())
                together.push_back(s);
        std::erase_if(steps, [window](const auto &e) { return e.first == window; });
        StepsDrawnAlone::drawTogether(together);
    }
}

} // namespace ui
