/*
 * Turns descriptors into sprites, hands them to a dispatcher and moves the active ones on clock
 * ticks. receive() queues to the renderer's thread, where the delay becomes a time on the run's
 * timeline and the sprite joins the dispatcher. update() runs the dispatcher, which reports
 * sprites coming and going through the delegate callbacks, then repositions the active ones and
 * repaints what changed. Two times are kept apart: currentTime() serves the delays and the
 * dispatcher, while m_time from the clock decides where sprites are.
 */
#include "player/barrage/Driftloom.h"

#include "platform/foundation/Clock.h"
#include "player/barrage/BarrageCanvas.h"
#include "player/barrage/BarrageSprite.h"
#include "player/barrage/BarrageSpriteFactory.h"
#include "player/barrage/BarrageSpriteView.h"

#include <cmath>

Driftloom::Driftloom(QObject *parent) : QObject(parent), m_canvas(new BarrageCanvas) {
    initClock();
}

Driftloom::~Driftloom() {
    m_clock->stop();
    // If a parent widget has already deleted the canvas, the QPointer is null and this does
    // nothing.
    delete m_canvas.data(); // ours even when it sits in another view
}

void Driftloom::initClock() {
    // The guarded pointer turns a tick that outlives the renderer into a no-op.
    m_clock = BarrageClock::clockWithHandler([self = QPointer<Driftloom>(this)](double time) {
        if (!self)
            return;
        self->m_time = time;
        self->update();
    });
}

void Driftloom::setCanvasMargin(const QMarginsF &margin) {
    m_canvasMargin = margin;
    if (m_canvas)
        m_canvas->setMargin(margin);
}

bool Driftloom::isMasked() const {
    return m_canvas ? m_canvas->isMasked() : true;
}

void Driftloom::setMasked(bool masked) {
    if (m_canvas)
        m_canvas->setMasked(masked);
}

// The flag is kept for the dispatcher the next run creates. Turning it on wakes the clock, which
// update() may have put to sleep.
void Driftloom::setRedisplay(bool redisplay) {
    m_redisplay = redisplay;
    if (m_dispatcher)
        m_dispatcher->setCacheDeadSprites(redisplay);
    if (redisplay)
        m_clock->wake();
}

void Driftloom::start() {
    if (m_canvas)
        m_canvas->layoutSubviews();
    const qint64 now = Clock::monotonicNs();
    // Already started means resume: the pause just ended is added to the total. Paused at 10
    // seconds and resumed at 14, the run goes on from 10.
    if (m_startNs) {
        if (m_pauseNs)
            m_pausedNs += now - *m_pauseNs;
    } else {
        m_startNs = now;
        // Each run starts at time 0: pauses of an earlier run do not push it below 0.
        m_pausedNs = 0;
        m_records.clear();
        auto previous = std::exchange(m_dispatcher, std::make_unique<BarrageDispatcher>());
        m_dispatcher->setCacheDeadSprites(m_redisplay);
        m_dispatcher->setDelegate(this);
    }
    // Must come before the preloaded descriptors are converted, or currentTime() would subtract
    // the same pause twice. It also drops a pause left over from a run stopped while paused.
    m_pauseNs.reset();
    m_clock->start();
    // Emptied in the same step, so a later start() does not deliver them again.
    const QList<BarrageDescriptor> preloaded = std::exchange(m_preloaded, {});
    for (const auto &descriptor : preloaded)
        receiveOnMain(descriptor);
}

void Driftloom::pause() {
    if (!m_startNs)
        return;
    const qint64 now = Clock::monotonicNs();
    // A repeated pause() moves the elapsed part into the total and restarts the mark.
    // pausedDuration() grows, while the run's own time stands still.
    if (m_pauseNs) {
        m_pausedNs += now - *m_pauseNs;
        m_pauseNs = now;
    } else {
        m_clock->pause();
        m_pauseNs = now;
    }
}

void Driftloom::stop() {
    m_startNs.reset();
    m_clock->stop();
    if (m_dispatcher)
        m_dispatcher->deactiveAllSprites();
    // Nothing of this run's comments stays in memory.
    m_imageCache.clear();
}

double Driftloom::currentTime() const {
    if (m_delegate)
        if (const auto t = m_delegate->timeForDriftloom(const_cast<Driftloom *>(this)))
            return *t;
    if (!m_startNs)
        return 0;
    const qint64 now = Clock::monotonicNs();
    // The pause in progress counts up to now, which freezes the time. 23 seconds after the start,
    // with 5 paused earlier and the current pause begun at 20, the result is 15.
    const qint64 paused = m_pausedNs + (m_pauseNs ? now - *m_pauseNs : 0);
    return double(now - *m_startNs - paused) / 1e9;
}

void Driftloom::receive(const BarrageDescriptor &descriptor) {
    // Queued even when called on the renderer's own thread, so the sprite does not exist yet when
    // receive() returns.
    QMetaObject::invokeMethod(
        this, [this, descriptor] { receiveOnMain(descriptor); }, Qt::QueuedConnection);
}

void Driftloom::receiveOnMain(const BarrageDescriptor &descriptor) {
    // Also drops descriptors that were queued before stop() but arrive after it.
    if (!m_startNs)
        return;
    BarrageDescriptor copy = descriptor.copy();
    convertDelayTime(copy);
    if (BarrageSpritePtr sprite = BarrageSpriteFactory::createSpriteWithDescriptor(copy)) {
        m_dispatcher->addSprite(sprite);
        m_clock->wake();
    }
    if (m_recording)
        recordDescriptor(copy);
}

void Driftloom::convertDelayTime(BarrageDescriptor &descriptor) const {
    bool ok = false;
    double delay = descriptor.params().value(QStringLiteral("delay")).toDouble(&ok);
    if (!ok || !std::isfinite(delay))
        delay = 0;
    // A delay of 5 received at 12 seconds becomes 17; a delay of -20 becomes 0. A missing,
    // unreadable or infinite delay means now.
    descriptor.params().insert(QStringLiteral("delay"), std::max(0.0, delay + currentTime()));
}

void Driftloom::recordDescriptor(const BarrageDescriptor &descriptor) {
    // The first record of an identifier stays; later ones are ignored.
    for (const auto &record : std::as_const(m_records))
        if (record.identifier() == descriptor.identifier())
            return;
    m_records.append(descriptor);
}

void Driftloom::load(const QList<BarrageDescriptor> &descriptors) {
    if (m_startNs) {
        for (const auto &descriptor : descriptors)
            receive(descriptor);
        return;
    }
    // Held as copies until start(), since receiveOnMain() would drop them now.
    for (const auto &descriptor : descriptors)
        m_preloaded.append(descriptor.copy());
}

qsizetype Driftloom::spritesNumberWithName(const QString &name) const {
    if (!m_dispatcher)
        return 0;
    if (name.isNull())
        return m_dispatcher->activeSprites().size();
    if (!BarrageSpriteFactory::isSpriteClassName(name))
        return 0;
    // The class map lists exactly the active sprites of each class.
    return m_classMap.value(name).size();
}

void Driftloom::update() {
    if (!m_dispatcher)
        return;
    m_dispatcher->dispatchSprites();
    // A copy of the list taken after dispatching, so sprites activated in this tick are placed in
    // it too.
    const BarrageSpriteList active = m_dispatcher->activeSprites();
    // A paused clock moves nothing: the canvas stays as it was painted. Otherwise what changes on
    // it is where the comments were and where they go.
    const bool moves = m_canvas && !active.isEmpty() && m_time != m_paintedTime;
    QRectF changed;
    for (const auto &sprite : active) {
        if (moves && sprite->view())
            changed |= sprite->view()->paintedRect();
        sprite->updateWithTime(m_time);
        if (moves && sprite->view())
            changed |= sprite->view()->paintedRect();
    }
    if (moves)
        m_canvas->spritesChanged(changed.toAlignedRect());
    m_paintedTime = m_time;
    // Nothing flying and nothing waiting: no refresh until a comment comes. With redisplay on,
    // time may go back and bring missed comments again, so the refreshes go on.
    if (active.isEmpty() && m_dispatcher->waitingSprites().isEmpty() && !m_redisplay)
        m_clock->sleep();
}

bool Driftloom::shouldActiveSprite(const BarrageSpritePtr &) {
    return !m_pauseNs;
}

double Driftloom::timeForBarrageDispatcher(const BarrageDispatcher *dispatcher) {
    // A dispatcher that has been replaced gets 0 instead of the new run's time.
    return dispatcher == m_dispatcher.get() ? currentTime() : 0;
}

void Driftloom::willActiveSprite(const BarrageSpritePtr &sprite) {
    m_context.canvasBounds = m_canvas ? m_canvas->bounds() : QRectF();
    // Looked up before indexAddSprite(), so the newcomer is not among its own neighbours. They
    // share its exact class name.
    m_context.relatedSprites = m_classMap.value(sprite->spriteClassName());
    m_context.timestamp = m_time;
    m_context.imageCache = &m_imageCache;
    m_context.devicePixelRatio = m_canvas ? m_canvas->devicePixelRatioF() : 1.0;
    const qsizetype index = viewIndexOfSprite(sprite);
    sprite->activeWithContext(m_context);
    m_context.relatedSprites.clear(); // the context must not keep sprites alive
    indexAddSprite(sprite);
    if (m_canvas)
        m_canvas->insertSpriteView(sprite->view(), index);
}

void Driftloom::willDeactiveSprite(const BarrageSpritePtr &sprite) {
    indexRemoveSprite(sprite);
    if (m_canvas)
        m_canvas->removeSpriteView(sprite->view());
    // Comes last, because the canvas needs the view to remove it.
    sprite->releaseView();
}

qsizetype Driftloom::viewIndexOfSprite(const BarrageSpritePtr &sprite) const {
    const BarrageSpriteList &active = m_dispatcher->activeSprites();
    if (!m_zIndex)
        return active.size();
    // Position of the newcomer in a stable sort by z_index with it appended last.
    qsizetype index = 0;
    // Equal values count as below, so the newcomer goes above them: joining 1, 2, 2, 5 with 2
    // gives index 3.
    for (const auto &other : active)
        if (other->z_index() <= sprite->z_index())
            ++index;
    return index;
}

void Driftloom::indexAddSprite(const BarrageSpritePtr &sprite) {
    m_classMap[sprite->spriteClassName()].append(sprite);
}

void Driftloom::indexRemoveSprite(const BarrageSpritePtr &sprite) {
    const auto it = m_classMap.find(sprite->spriteClassName());
    if (it == m_classMap.end())
        return;
    it->removeOne(sprite);
    // Empty lists are dropped, so the map holds only classes with sprites on screen.
    if (it->isEmpty())
        m_classMap.erase(it);
}
