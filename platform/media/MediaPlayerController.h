#pragma once

#include "platform/media/MediaPlayerNotifications.h"
#include "platform/media/MediaPlayerStatistics.h"
#include "platform/media/StreamAddress.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <QVariantMap>

#include <optional>

#include <memory>

class VideoSurfaceView;
namespace media {
class AudioOutput;
class FrameSlot;
class MediaSession;
struct SessionEvent;
} // namespace media

// Plays one live stream address: FLV, HLS, MPEG-TS or MP4 over HTTP(S), TCP or RTMP, decoded by
// FFmpeg on worker threads. Lives on the main thread; reports through NotificationCenter (names
// in MediaPlayerNotifications.h) with itself as sender, always on the main thread and never
// from inside one of its own calls. Nothing touches the network before prepareToPlay().
class MediaPlayerController : public QObject {
    Q_OBJECT
public:
    enum class ControlStyle { None = 0 };
    // The picture is always shown whole with its proportions kept, centred (black bars), so a
    // wide stream in a small view is never cropped to its middle.
    enum class ScalingMode { None = 0 };
    enum class ReloadMode { Flush };

    explicit MediaPlayerController(const QUrl &contentURL, QObject *parent = nullptr);
    ~MediaPlayerController() override;

    static QString version();

    // Set-up, before prepareToPlay().
    void setControlStyle(ControlStyle style) { m_controlStyle = style; }
    void setShouldAutoplay(bool autoplay);
    bool shouldAutoplay() const { return m_autoplay; }
    void setMaxBufferTime(double seconds) { m_maxBuffer_s = seconds > 0 ? seconds : m_maxBuffer_s; }
    double maxBufferTime() const { return m_maxBuffer_s; }
    void setScalingMode(ScalingMode mode) { m_scalingMode = mode; }
    void setConnectTimeout(double seconds) {
        m_connectTimeout_s = seconds > 0 ? seconds : m_connectTimeout_s;
    }
    void setReadTimeout(double seconds) { m_readTimeout_s = seconds > 0 ? seconds : m_readTimeout_s; }
    // Falls back to software decoding, silently, where the machine has no decoding device.
    void setHardwareDecoding(bool on) { m_hardwareDecoding = on; }
    bool hardwareDecoding() const { return m_hardwareDecoding; }
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    // Name look-ups before opening (the system's resolver by default); tests inject one.
    void setHostResolver(StreamAddress::HostResolver resolver) { m_resolver = std::move(resolver); }

    // The drawing view; the caller puts it into its own view (which then owns it).
    QWidget *view() const;

    void prepareToPlay();
    void play();
    void pause();
    void stop();
    // Drops everything buffered and opens url anew; posts "prepared" again once it is open.
    void reload(const QUrl &url, ReloadMode mode = ReloadMode::Flush);

    QUrl contentURL() const { return m_url; }
    bool isPreparedToPlay() const { return m_prepared; }
    bool isPlaying() const { return m_playbackState == MediaPlaybackState::Playing; }
    MediaPlaybackState playbackState() const { return m_playbackState; }
    int loadState() const { return m_loadState; }
    QSize naturalSize() const { return m_naturalSize; }
    qint64 bufferingCount() const; // times the buffer ran empty
    MediaPlayerStatistics statistics() const;
    // Whether the stream last opened is live (it has no duration). It stays readable after the
    // stream finished, for the finish's observers to tell the end of a recording from a live
    // stream that stopped coming; a stream not opened yet counts as live.
    bool isLive() const { return m_live; }

signals:
    void firstFrameRendered();

private:
    void startSession();
    void retireSession();
    void handleEvent(quint64 epoch, const media::SessionEvent &event);
    void setPlaybackState(MediaPlaybackState state);
    void setLoadState(int state);
    void finish(MediaFinishReason reason, std::optional<int> error);
    void postLater(const QString &name, const QVariantMap &userInfo = {});

    QUrl m_url;
    ControlStyle m_controlStyle = ControlStyle::None;
    ScalingMode m_scalingMode = ScalingMode::None;
    bool m_autoplay = true;
    bool m_wantPlaying = true;
    double m_maxBuffer_s = 5.0;
    double m_connectTimeout_s = 8.0;
    double m_readTimeout_s = 8.0;
    bool m_hardwareDecoding = false;
    bool m_muted = false;
    StreamAddress::HostResolver m_resolver;

    std::shared_ptr<media::FrameSlot> m_frames;
    QPointer<VideoSurfaceView> m_view;
    std::shared_ptr<media::MediaSession> m_session;
    media::AudioOutput *m_audio = nullptr;
    quint64 m_epoch = 0; // bumped by stop and reload: older events and posts are dropped

    bool m_prepared = false;
    MediaPlaybackState m_playbackState = MediaPlaybackState::Stopped;
    int m_loadState = MediaLoadState::Unknown;
    QSize m_naturalSize;
    bool m_live = true;
    qint64 m_bufferingCountBefore = 0; // from sessions already retired
    double m_bufferEmptyBefore_s = 0;
};
