#pragma once

#include "platform/media/MediaPlayerNotifications.h"
#include "platform/media/MediaPlayerStatistics.h"

#include <QObject>
#include <QSize>
#include <QUrl>

#include <functional>

class QWidget;

// One stream being played, as the player view sees the media module's player controller
// (MediaPlayerController). The controller posts its notifications with itself as sender:
// notificationSender() is that object, for observers to tell this player from an older one.
class QVMediaPlayer {
public:
    struct Settings {
        double maxBufferTime_s = 5.0;
        double connectTimeout_s = 8.0;
        double readTimeout_s = 8.0;
        bool autoplay = true;
        bool hardwareDecoding = false;
    };

    virtual ~QVMediaPlayer() = default;

    virtual QObject *notificationSender() const = 0;
    // The drawing view; whoever places it owns it.
    virtual QWidget *view() const = 0;
    virtual void configure(const Settings &settings) = 0;

    virtual void prepareToPlay() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Drops everything buffered and opens the address anew.
    virtual void reloadWithFlush(const QUrl &url) = 0;
    virtual void setMuted(bool muted) = 0;

    virtual bool isPlaying() const = 0;
    virtual MediaPlaybackState playbackState() const = 0;
    virtual int loadState() const = 0; // MediaLoadState bits
    virtual QSize naturalSize() const = 0;
    virtual qint64 bufferingCount() const = 0;
    virtual MediaPlayerStatistics statistics() const = 0;
    // The stream last opened has no end of its own (readable after it finished).
    virtual bool isLive() const = 0;
};

// What the program asks of the media module (FFmpeg and Qt Multimedia, some thirty-five shared
// libraries the program does not load otherwise): players, and a watcher of the audio outputs
// that posts route changes.
class QVMedia {
public:
    virtual ~QVMedia() = default;
    virtual std::unique_ptr<QVMediaPlayer> makePlayer(const QUrl &url) = 0;
    // Starts watching the audio outputs (once; later calls do nothing).
    virtual void watchAudioRoute() = 0;
    virtual QString version() const = 0;
};

// The media module (zorvmedia.so next to the executable) is loaded the first time a room
// opens, on a worker thread, so its libraries never delay start-up or stall the main thread.
// A program that links the media stack in (the tests) has it registered at start.
namespace QVMediaModule {

// Route-change notification posted by the watcher, and its reason key.
inline const QString kRouteChangeNotification = QStringLiteral("AVAudioSessionRouteChangeNotification");
inline const QString kRouteChangeReasonKey = QStringLiteral("AVAudioSessionRouteChangeReasonKey");

// Starts loading the module on a worker thread unless it is loaded or loading. Returns at once.
void preload();
// The media side when it is loaded, else nullptr (never waits).
QVMedia *media();
// Runs `ready` on the main thread once the module is loaded (at once when it already is), with
// nullptr when it cannot be loaded; nothing runs when `context` died first. Starts the load.
void whenLoaded(QObject *context, std::function<void(QVMedia *)> ready);
bool loadFailed();

QString modulePath();
// Called by the module itself as it is loaded (or at start when it is linked in).
void registerMedia(QVMedia *media);

} // namespace QVMediaModule
