#pragma once

#include "player/barrage/BarrageActivationContext.h"
#include "player/barrage/BarrageCanvas.h"
#include "player/barrage/BarrageClock.h"
#include "player/barrage/BarrageDescriptor.h"
#include "player/barrage/BarrageDispatcher.h"
#include "player/barrage/BarrageImageCache.h"

#include <QHash>
#include <QMarginsF>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class Driftloom;

class DriftloomDelegate {
public:
    // When it answers, its answer is the renderer's current time.
    virtual std::optional<double> timeForDriftloom(Driftloom *) { return std::nullopt; }

protected:
    ~DriftloomDelegate() = default;
};

// The barrage renderer: flies comments over the video. Descriptors received while started
// wait until their delay has passed, then their sprites appear on the canvas (view()), move
// on every display refresh and go once they have left it. All times are monotonic: a change
// of the system clock neither replays nor drops comments.
class Driftloom : public QObject, private BarrageDispatcherDelegate {
    Q_OBJECT
public:
    explicit Driftloom(QObject *parent = nullptr);
    ~Driftloom() override;

    void start();
    void pause();
    void stop();
    // Callable from any thread; the work runs on the renderer's thread.
    void receive(const BarrageDescriptor &descriptor);
    void load(const QList<BarrageDescriptor> &descriptors);
    QList<BarrageDescriptor> records() const { return m_records; }
    // Sprites on screen; a null name counts all of them, a class name only sprites of exactly
    // that class.
    qsizetype spritesNumberWithName(const QString &name = QString()) const;
    double currentTime() const;

    QMarginsF canvasMargin() const { return m_canvasMargin; }
    void setCanvasMargin(const QMarginsF &margin);
    bool isMasked() const;
    void setMasked(bool masked);
    double speed() const { return m_clock->speed(); }
    void setSpeed(double speed) { m_clock->setSpeed(speed); }
    bool redisplay() const { return m_redisplay; }
    void setRedisplay(bool redisplay);
    DriftloomDelegate *delegate() const { return m_delegate; }
    void setDelegate(DriftloomDelegate *delegate) { m_delegate = delegate; } // not owned
    // The canvas, created and owned by the renderer; put it over the video.
    BarrageCanvas *view() const { return m_canvas; }
    // Storing a view changes nothing: the renderer keeps its canvas.
    void setView(QWidget *) {}
    double time() const { return m_time; }
    bool zIndex() const { return m_zIndex; }
    void setZIndex(bool zIndex) { m_zIndex = zIndex; }
    bool recording() const { return m_recording; }
    void setRecording(bool recording) { m_recording = recording; }
    double pausedDuration() const { return double(m_pausedNs) / 1e9; }

    // The display-refresh clock (tests drive its ticks by hand), the current dispatcher
    // (none before the first start) and the rasterised-text cache.
    BarrageClock &clock() { return *m_clock; }
    BarrageDispatcher *dispatcher() const { return m_dispatcher.get(); }
    BarrageImageCache &imageCache() { return m_imageCache; }

private:
    // BarrageDispatcherDelegate
    bool shouldActiveSprite(const BarrageSpritePtr &sprite) override;
    void willActiveSprite(const BarrageSpritePtr &sprite) override;
    void willDeactiveSprite(const BarrageSpritePtr &sprite) override;
    double timeForBarrageDispatcher(const BarrageDispatcher *dispatcher) override;

    void initClock();
    void update();
    void receiveOnMain(const BarrageDescriptor &descriptor);
    void convertDelayTime(BarrageDescriptor &descriptor) const;
    void recordDescriptor(const BarrageDescriptor &descriptor);
    qsizetype viewIndexOfSprite(const BarrageSpritePtr &sprite) const;
    void indexAddSprite(const BarrageSpritePtr &sprite);
    void indexRemoveSprite(const BarrageSpritePtr &sprite);

    std::unique_ptr<BarrageDispatcher> m_dispatcher;
    QPointer<BarrageCanvas> m_canvas;
    std::unique_ptr<BarrageClock> m_clock;
    QHash<QString, BarrageSpriteList> m_classMap;
    BarrageActivationContext m_context;
    BarrageImageCache m_imageCache;
    QList<BarrageDescriptor> m_preloaded;
    QList<BarrageDescriptor> m_records;
    std::optional<qint64> m_startNs;
    std::optional<qint64> m_pauseNs;
    qint64 m_pausedNs = 0;
    QMarginsF m_canvasMargin;
    bool m_redisplay = false;
    bool m_zIndex = false;
    bool m_recording = false;
    double m_time = 0;
    double m_paintedTime = -1; // the clock's time the canvas last showed
    DriftloomDelegate *m_delegate = nullptr;
};
