#pragma once

#include "platform/media/MediaBuffers.h"
#include "platform/media/MediaPlayerStatistics.h"
#include "platform/media/PacedInput.h"
#include "platform/media/StreamAddress.h"

#include <QSize>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

// Sound as the sound device takes it: 16-bit interleaved samples.
struct AudioFormatInfo {
    int sampleRate = 0;
    int channels = 0;
    bool isValid() const { return sampleRate > 0 && channels > 0; }
    int bytesPerSecond() const { return sampleRate * channels * 2; }
};

struct SessionConfig {
    QUrl url;
    StreamAddress::HostResolver resolver;
    double maxBuffer_s = 5.0;
    // Opening fails once this long has passed without a byte arriving (however long the open
    // takes while bytes come); playing fails once a read has waited readTimeout_s.
    double connectTimeout_s = 8.0;
    double readTimeout_s = 8.0;
    bool hardwareDecoding = false;
    AudioFormatInfo audio;                // invalid: no sound device, video keeps its own clock
    std::shared_ptr<AudioRing> audioRing; // present exactly when audio is valid
    std::shared_ptr<FrameSlot> frames;
};

struct SessionEvent {
    enum class Kind { Opened, FirstFrame, Stalled, Playable, Ended, Failed };
    Kind kind = Kind::Opened;
    QSize naturalSize;
    double duration_s = 0;
    bool hasAudio = false;
    int error = 0;
};

// One opening of one address: a demux thread reading packets into bounded queues, a video
// thread decoding and timing pictures, and (with a sound device) an audio thread decoding into
// the sound ring. Events go to the sink from those threads; the sink hops to the main thread.
class MediaSession {
public:
    using EventSink = std::function<void(const SessionEvent &)>;

    MediaSession(SessionConfig config, EventSink sink);
    ~MediaSession();
    MediaSession(const MediaSession &) = delete;
    MediaSession &operator=(const MediaSession &) = delete;

    void start();
    // Returns at once: blocked reads are interrupted and the threads wind down on their own.
    // No event reaches the sink once this has returned.
    void requestStop();
    void join();
    void setPaused(bool paused);

    MediaPlayerStatistics statistics() const;

private:
    struct Decoder;
    static int interruptCallback(void *opaque);
    static int trackedIoOpen(struct AVFormatContext *s, struct AVIOContext **pb, const char *url, int flags,
                             struct AVDictionary **options);
    static int trackedIoClose(struct AVFormatContext *s, struct AVIOContext *pb);
    void noteOpenProgress();

    void runDemux();
    bool open(struct AVFormatContext *&ctxOut, int &error);
    static std::unique_ptr<Decoder> openDecoder(struct AVFormatContext *ctx, int index, bool hardware);
    bool takeVideo(struct AVFormatContext *ctx, int index);
    bool takeAudio(struct AVFormatContext *ctx, int index);
    void runVideo();
    void runAudio();
    void emitEvent(const SessionEvent &event);
    void fail(int error);
    // What a failed open or read tells the player (FFmpeg's number, or one of MediaError's). On
    // the demux thread, which made the session's connections.
    int failureCode(int rc) const;
    void armDeadline(double seconds);
    // The reader's pacing (PacedInput): the session as it stands, and a wait a stop ends.
    ReadPacing::Now pacing() const;
    bool waitOrStop(double seconds);
    bool waitWhilePaused();
    bool stopping() const { return m_abort.load() || m_windDown.load(); }
    double masterClock_s() const;

    SessionConfig m_config;
    EventSink m_sink;
    std::mutex m_sinkMutex;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_timedOut{false};
    std::atomic<qint64> m_deadline_ns{0};
    std::atomic<bool> m_failed{false};
    // Set when the stream broke: the decode threads leave at once (even while paused or
    // waiting for data) so the failure can be reported.
    std::atomic<bool> m_windDown{false};

    IOContextPtr m_input; // the address's own connection; outlives m_format, which reads it
    // What m_format reads m_input through, unless the address is a playlist (whose segments come
    // over connections of their own).
    std::unique_ptr<PacedInput> m_paced;
    FormatContextPtr m_format;
    std::unique_ptr<Decoder> m_video;
    std::unique_ptr<Decoder> m_audio;
    std::atomic<bool> m_hasVideo{false}; // m_video is the demux thread's; the audio thread reads this
    PacketQueue m_videoQueue;
    PacketQueue m_audioQueue;
    WallClock m_wallClock;
    std::atomic<bool> m_reanchor{false};
    std::atomic<bool> m_pictureShown{false};
    std::atomic<bool> m_stalled{false}; // the video waits for data to play on
    std::atomic<qint64> m_stallEnded_ns{0};
    bool m_live = true;
    // Connections made while opening (the address, playlists, segments, keys): a playlist that
    // names playlists without end is not followed for long.
    using IoOpen = int (*)(struct AVFormatContext *, struct AVIOContext **, const char *, int,
                           struct AVDictionary **);
    using IoClose = int (*)(struct AVFormatContext *, struct AVIOContext *);
    IoOpen m_defaultIoOpen = nullptr;
    IoClose m_defaultIoClose = nullptr;
    std::atomic<bool> m_opening{false};
    std::atomic<int> m_openRequests{0};
    std::atomic<bool> m_openRequestsRefused{false};
    // The open's progress: its connections still open and what the closed ones had read. Every
    // new byte moves the open's deadline on. The demux thread's alone.
    std::vector<struct AVIOContext *> m_openInputs;
    int64_t m_closedInputBytes = 0;
    int64_t m_openBytesSeen = 0;

    std::mutex m_joinMutex; // join() may come from the reaper and from the exit routine at once
    std::thread m_demuxThread;
    std::thread m_videoThread;
    std::thread m_audioThread;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseCond;

    FramePool m_framePool; // the video thread's

    // figures
    std::atomic<double> m_currentPts_s{0};
    std::atomic<double> m_duration_s{0};
    std::atomic<qint64> m_audioBytes{0};
    std::atomic<qint64> m_videoBytes{0};
    std::atomic<qint64> m_bufferEmptyCount{0};
    std::atomic<double> m_bufferEmpty_s{0};
};

// Joins stopped sessions away from the caller's thread, and at exit stops and joins the ones
// still running.
void retireSession(std::shared_ptr<MediaSession> session);
void registerSession(const std::shared_ptr<MediaSession> &session);

} // namespace media
