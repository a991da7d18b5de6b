/*
 * Runs one playback at a time and turns what its worker threads report into state changes and
 * notifications on the controller's own thread. startSession() hands a MediaSession the
 * configuration, the shared frame slot and a sound ring; its events come back through the queued
 * call into handleEvent(), which updates the state and posts through postLater(). Both steps carry
 * the epoch they were created in, so a change of epoch cuts off what is still queued.
 * retireSession() ends a session from stop, reload, finish or destruction, and keeps its buffering
 * totals.
 */
#include "platform/media/MediaPlayerController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/MediaSession.h"
#include "platform/media/VideoSurfaceView.h"

#include <QTimer>

extern "C" {
#include <libavutil/avutil.h>
}

using namespace media;

namespace {
// How much decoded sound waits for the device: enough to ride out a busy main thread.
constexpr double kAudioRing_s = 0.5;
} // namespace

MediaPlayerController::MediaPlayerController(const QUrl &contentURL, QObject *parent)
    : QObject(parent), m_url(contentURL), m_frames(std::make_shared<FrameSlot>()) {
    m_view = new VideoSurfaceView(m_frames);
}

MediaPlayerController::~MediaPlayerController() {
    retireSession();
    // The QPointer is null when a parent widget has already deleted the view. A view still without
    // a parent has no other owner, so it is deleted here.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QString MediaPlayerController::version() {
    return QStringLiteral("1.0 (FFmpeg %1)").arg(QString::fromLatin1(av_version_info()));
}

QWidget *MediaPlayerController::view() const {
    return m_view.data();
}

void MediaPlayerController::setShouldAutoplay(bool autoplay) {
    m_autoplay = autoplay;
    // Once a session exists or the stream is open, the wish to play belongs to play() and pause(),
    // and only the setting itself changes.
    if (!m_prepared && !m_session)
        m_wantPlaying = autoplay;
}

void MediaPlayerController::setMuted(bool muted) {
    m_muted = muted;
    if (m_audio)
        m_audio->setMuted(muted);
}

// A second call while a session is running does nothing. After stop or a finish both conditions
// are clear, so the same address can be opened again.
void MediaPlayerController::prepareToPlay() {
    if (m_session || m_prepared)
        return;
    startSession();
}

void MediaPlayerController::play() {
    // Recorded even before the stream is open: the Opened event then starts playing or stays
    // paused by this wish.
    m_wantPlaying = true;
    if (!m_prepared || m_playbackState == MediaPlaybackState::Playing)
        return;
    if (m_session)
        m_session->setPaused(false);
    if (m_audio)
        m_audio->setPaused(false);
    setPlaybackState(MediaPlaybackState::Playing);
}

void MediaPlayerController::pause() {
    m_wantPlaying = false;
    if (m_playbackState != MediaPlaybackState::Playing)
        return;
    if (m_session)
        m_session->setPaused(true);
    if (m_audio)
        m_audio->setPaused(true);
    setPlaybackState(MediaPlaybackState::Paused);
}

void MediaPlayerController::stop() {
    // Comes first so that events and posts already queued no longer match. The states below are
    // written directly, so stopping posts no state change.
    ++m_epoch;
    retireSession();
    m_prepared = false;
    m_playbackState = MediaPlaybackState::Stopped;
    m_loadState = MediaLoadState::Unknown;
}

// The playback state is left as it was: when a playing stream is reloaded and opens again still
// wanted, setPlaybackState() sees no change and posts nothing.
void MediaPlayerController::reload(const QUrl &url, ReloadMode) {
    ++m_epoch;
    retireSession();
    m_url = url;
    m_prepared = false;
    m_loadState = MediaLoadState::Unknown;
    startSession();
}

qint64 MediaPlayerController::bufferingCount() const {
    // Counts across reloads: retired sessions with 2 and 3 empty buffers and a running one with 1
    // give 6.
    return m_bufferingCountBefore + (m_session ? m_session->statistics().bufferEmptyCount : 0);
}

MediaPlayerStatistics MediaPlayerController::statistics() const {
    MediaPlayerStatistics s = m_session ? m_session->statistics() : MediaPlayerStatistics{};
    s.version = version();
    s.maxBufferTime_s = m_maxBuffer_s;
    s.bufferEmptyCount += m_bufferingCountBefore;
    s.bufferEmptyDuration_s += m_bufferEmptyBefore_s;
    return s;
}

void MediaPlayerController::startSession() {
    // Copied into the callbacks below, since m_epoch may have moved on by the time they run.
    const quint64 epoch = m_epoch;
    if (!StreamAddress::isAllowed(m_url)) {
        // Only network addresses are played: a server-given "file:" address must not read
        // local files.
        QTimer::singleShot(0, this, [this, epoch] {
            if (epoch == m_epoch)
                finish(MediaFinishReason::PlaybackError, AVERROR_PROTOCOL_NOT_FOUND);
        });
        m_prepared = false;
        return;
    }
    SessionConfig config;
    config.url = m_url;
    config.resolver = m_resolver;
    config.maxBuffer_s = m_maxBuffer_s;
    config.connectTimeout_s = m_connectTimeout_s;
    config.readTimeout_s = m_readTimeout_s;
    config.hardwareDecoding = m_hardwareDecoding;
    config.frames = m_frames;
    config.audio = AudioOutput::deviceFormat();
    // Without a valid device format no ring and no output are made, and m_audio stays null, which
    // is why its users check it.
    if (config.audio.isValid()) {
        config.audioRing = std::make_shared<AudioRing>(config.audio.bytesPerSecond(), kAudioRing_s);
        m_audio = new AudioOutput(config.audio, config.audioRing, this);
        m_audio->setMuted(m_muted);
        m_audio->start();
    }
    QPointer<MediaPlayerController> self(this);
    m_session = std::make_shared<MediaSession>(std::move(config), [self, epoch](const SessionEvent &event) {
        // Called on a worker thread while this controller is alive (stop and the destructor
        // cut the sink under the same lock first).
        QMetaObject::invokeMethod(
            self.data(),
            [self, epoch, event] {
                if (self)
                    self->handleEvent(epoch, event);
            },
            Qt::QueuedConnection);
    });
    registerSession(m_session);
    m_session->start();
}

void MediaPlayerController::retireSession() {
    if (m_session) {
        // Read before the session is given away, or its share would be missing from the totals.
        const MediaPlayerStatistics s = m_session->statistics();
        m_bufferingCountBefore += s.bufferEmptyCount;
        m_bufferEmptyBefore_s += s.bufferEmptyDuration_s;
        // The namespace is spelled out because this member function hides the free function of the
        // same name.
        media::retireSession(std::move(m_session));
        m_session.reset();
    }
    if (m_audio) {
        delete m_audio;
        m_audio = nullptr;
    }
}

void MediaPlayerController::handleEvent(quint64 epoch, const SessionEvent &event) {
    // The epoch alone is not enough: finish() retires the session without changing the epoch, so
    // events queued behind an end or a failure are caught by the null session.
    if (epoch != m_epoch || !m_session)
        return;
    using Kind = SessionEvent::Kind;
    switch (event.kind) {
    case Kind::Opened:
        m_prepared = true;
        m_live = event.duration_s <= 0;
        postLater(MediaPlayerNotification::IsPreparedToPlayDidChange);
        if (event.naturalSize.isValid() && !event.naturalSize.isEmpty()) {
            m_naturalSize = event.naturalSize;
            postLater(MediaPlayerNotification::NaturalSizeAvailable);
        }
        // Applies a play() or pause() made while the stream was still opening.
        m_session->setPaused(!m_wantPlaying);
        if (m_audio)
            m_audio->setPaused(!m_wantPlaying);
        setPlaybackState(m_wantPlaying ? MediaPlaybackState::Playing : MediaPlaybackState::Paused);
        break;
    case Kind::FirstFrame:
        // Only fills in a size that opening did not give; a known size is not replaced here.
        if (m_naturalSize.isEmpty() && !event.naturalSize.isEmpty()) {
            m_naturalSize = event.naturalSize;
            postLater(MediaPlayerNotification::NaturalSizeAvailable);
        }
        setLoadState(MediaLoadState::Playable | MediaLoadState::PlaythroughOK);
        emit firstFrameRendered();
        break;
    case Kind::Stalled:
        setLoadState(MediaLoadState::Stalled);
        break;
    case Kind::Playable:
        setLoadState(MediaLoadState::Playable | MediaLoadState::PlaythroughOK);
        break;
    case Kind::Ended:
        finish(MediaFinishReason::PlaybackEnded, std::nullopt);
        break;
    case Kind::Failed:
        finish(MediaFinishReason::PlaybackError, event.error);
        break;
    }
}

void MediaPlayerController::finish(MediaFinishReason reason, std::optional<int> error) {
    // The epoch is left alone so that posts already waiting, and the finish post below, still go
    // out. A stop or reload before they run drops them.
    retireSession();
    m_prepared = false;
    m_loadState = MediaLoadState::Unknown;
    // The finish says the playback stopped, and observers take it from there: a playback-state
    // post of its own, a turn earlier, would have them show a plain stop before they learn why.
    m_playbackState = MediaPlaybackState::Stopped;
    QVariantMap info{{MediaPlayerNotification::FinishReasonKey, int(reason)}};
    if (error)
        info.insert(MediaPlayerNotification::ErrorKey, *error);
    postLater(MediaPlayerNotification::PlaybackDidFinish, info);
}

void MediaPlayerController::setPlaybackState(MediaPlaybackState state) {
    if (state == m_playbackState)
        return;
    m_playbackState = state;
    postLater(MediaPlayerNotification::PlaybackStateDidChange);
}

void MediaPlayerController::setLoadState(int state) {
    if (state == m_loadState)
        return;
    m_loadState = state;
    postLater(MediaPlayerNotification::LoadStateDidChange);
}

void MediaPlayerController::postLater(const QString &name, const QVariantMap &userInfo) {
    const quint64 epoch = m_epoch;
    // The zero timer fires once control is back in the event loop, so observers never run inside
    // the caller. With this as its context, it is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this, epoch, name, userInfo] {
        if (epoch == m_epoch)
            NotificationCenter::defaultCenter().post(name, this, userInfo);
    });
}
