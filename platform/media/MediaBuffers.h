#pragma once

// Hand-over points between the player's threads: the demuxer's packet queues, the decoded
// sound waiting for the sound device, the newest picture waiting for the drawing view, and the
// clock the pictures are timed on.

#include "platform/media/FFmpegHandles.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace media {

// Packets of one stream between the demuxer and a decoder. The demuxer never waits on a live
// stream: past the buffer limit it drops the oldest pictures up to a keyframe, so the delay
// behind the live edge and the memory stay bounded.
class PacketQueue {
public:
    enum class Pop { Packet, Empty, Ended, Aborted };

    void push(PacketPtr packet, double pts_s, double duration_s, bool keyframe);
    // Waits up to timeout for a packet.
    Pop pop(PacketPtr &out, double &pts_s, std::chrono::milliseconds timeout);
    // Drops every packet before the newest keyframe; returns that keyframe's time, or NaN when
    // there is no keyframe to cut at.
    double dropToLatestKeyframe();
    // Drops packets older than pts_s (audio following a video cut).
    void dropBefore(double pts_s);
    // Waits (for a non-live stream) until the queue is below max_s of data.
    bool waitBelow(double max_s, const std::atomic<bool> &abort);
    void setEnded();
    void abort();
    void clear();

    double duration_s() const;
    qint64 bytes() const;
    double lastPts_s() const;
    bool ended() const;

private:
    struct Entry {
        PacketPtr packet;
        double pts_s;
        double duration_s;
        bool keyframe;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<Entry> m_entries;
    double m_duration_s = 0;
    qint64 m_bytes = 0;
    double m_lastPts_s = 0;
    bool m_ended = false;
    bool m_aborted = false;
};

// Decoded sound on its way to the sound device, with the stream time it ends at, which makes
// the master clock when there is sound.
class AudioRing {
public:
    AudioRing(int bytesPerSecond, double capacity_s);

    // Blocks while full; returns false when aborted.
    bool write(const char *data, qsizetype size, double endPts_s);
    // Never blocks: what is missing is filled with silence.
    qsizetype read(char *data, qsizetype size);
    void setDeviceBuffered(qsizetype bytes) { m_deviceBuffered.store(bytes); }
    void abort();
    void clear();

    // Stream time of the sound being heard, or NaN before any.
    double clock_s() const;
    qsizetype buffered() const;
    int bytesPerSecond() const { return m_bytesPerSecond; }

private:
    const int m_bytesPerSecond;
    const qsizetype m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    QByteArray m_data; // ring storage
    qsizetype m_readPos = 0;
    qsizetype m_size = 0;
    double m_endPts_s = 0;
    bool m_hasPts = false;
    bool m_aborted = false;
    std::atomic<qsizetype> m_deviceBuffered{0};
};

// The clock pictures are shown by when there is no sound: stream time anchored to the
// monotonic clock, frozen while paused.
class WallClock {
public:
    void anchor(double pts_s);
    void setPaused(bool paused);
    bool isAnchored() const;
    double now_s() const; // NaN when not anchored

private:
    static double monotonic_s();
    mutable std::mutex m_mutex;
    bool m_anchored = false;
    bool m_paused = false;
    double m_pts_s = 0;
    double m_at_s = 0;
};

// The newest decoded picture, waiting for the drawing view. Only the newest is kept, and only
// one wake-up of the view is pending at a time, so a slow main thread never makes a backlog.
class FrameSlot {
public:
    // The receiver lives on the main thread; wake runs there.
    void attach(QObject *receiver, std::function<void()> wake);
    void detach();
    void publish(QImage image);
    QImage take();
    QImage latest() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    QObject *m_receiver = nullptr;
    std::function<void()> m_wake;
    QImage m_image;
    bool m_pending = false;
};

} // namespace media
