// The media module's entry: registers the media side with the program as the module is loaded
// (or as the program starts, in programs that link the media stack in).
#include "player/QVMediaModule.h"

#include "platform/media/AudioRouteWatcher.h"
#include "platform/media/MediaPlayerController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace {

// Passes each call on to one MediaPlayerController, which it owns and deletes.
// notificationSender() returns that same controller, so the pointer is good only while this player
// lives.
class Player final : public QVMediaPlayer {
public:
    explicit Player(const QUrl &url) : m_controller(new MediaPlayerController(url)) {}
    ~Player() override { delete m_controller; }

    QObject *notificationSender() const override { return m_controller; }
    QWidget *view() const override { return m_controller->view(); }
    // Control style and scaling are fixed at None for every player; the rest comes from the
    // settings.
    void configure(const Settings &s) override {
        m_controller->setControlStyle(MediaPlayerController::ControlStyle::None);
        m_controller->setShouldAutoplay(s.autoplay);
        m_controller->setMaxBufferTime(s.maxBufferTime_s);
        m_controller->setScalingMode(MediaPlayerController::ScalingMode::None);
        m_controller->setConnectTimeout(s.connectTimeout_s);
        m_controller->setReadTimeout(s.readTimeout_s);
        m_controller->setHardwareDecoding(s.hardwareDecoding);
    }
    void prepareToPlay() override { m_controller->prepareToPlay(); }
    void play() override { m_controller->play(); }
    void pause() override { m_controller->pause(); }
    void stop() override { m_controller->stop(); }
    void reloadWithFlush(const QUrl &url) override {
        m_controller->reload(url, MediaPlayerController::ReloadMode::Flush);
    }
    void setMuted(bool muted) override { m_controller->setMuted(muted); }
    bool isPlaying() const override { return m_controller->isPlaying(); }
    MediaPlaybackState playbackState() const override { return m_controller->playbackState(); }
    int loadState() const override { return m_controller->loadState(); }
    QSize naturalSize() const override { return m_controller->naturalSize(); }
    qint64 bufferingCount() const override { return m_controller->bufferingCount(); }
    MediaPlayerStatistics statistics() const override { return m_controller->statistics(); }
    bool isLive() const override { return m_controller->isLive(); }

private:
    MediaPlayerController *m_controller;
};

class Media final : public QVMedia {
public:
    std::unique_ptr<QVMediaPlayer> makePlayer(const QUrl &url) override {
        return std::make_unique<Player>(url);
    }
    void watchAudioRoute() override {
        // The watcher is made on demand because this object can be constructed before the
        // application object exists. The QPointer turns null if the watcher is deleted, and a
        // later call would then make a new one.
        if (!m_watcher)
            m_watcher = new AudioRouteWatcher(QCoreApplication::instance());
    }
    QString version() const override { return MediaPlayerController::version(); }

private:
    QPointer<AudioRouteWatcher> m_watcher;
};

// Nothing reads the value; its initialiser does the work. In a loaded module it runs on the loader
// thread, before QLibrary::load returns, which is why loadOnWorker can check for a registered
// media straight after. The Media is static because registerMedia keeps only a bare pointer to it.
[[maybe_unused]] const bool registered = [] {
    static Media media;
    QVMediaModule::registerMedia(&media);
    return true;
}();

} // namespace
