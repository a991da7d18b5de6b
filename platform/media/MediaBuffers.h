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
#include <vector>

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
    // Waits up to timeout until the queue holds min_s of data or has ended; whether it does. Woken
    // by the packets as they come, not by a timer.
    bool waitForData(double min_s, std::chrono::milliseconds timeout);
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
//
// Where it starts when it is set on a picture (the first one, the first after a stall, the first
// of a new timeline). A live stream plays a little behind the newest data it has, so that pieces
// that come late or in bursts do not leave the pictures waiting, and so that the reader can
// gather what trickles in rather than take each piece as it comes (ReadPacing). What arrived
// before the first picture sets that margin: a viewer that joins just after a keyframe would
// otherwise play right at the edge of its data for as long as it stays. The picture shows at
// once either way.
//
//   stream   | queued behind the picture | the clock starts
//   ---------+---------------------------+-----------------------------------------------
//   recorded | any                       | at the picture
//   live     | kLiveMargin_s or more     | at the picture
//   live     | less                      | behind it by what is missing: the picture stays
//            |                           | that much longer while the margin comes in
class WallClock {
public:
    static constexpr double kLiveMargin_s = 0.3;
    static double startBehind_s(bool live, double queued_s);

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
// The view also leaves its size here, so that pictures are made at the size they are shown.
class FrameSlot {
public:
    // The receiver lives on the main thread; wake runs there. `put`, where given, is offered each
    // picture first, on the publishing thread: when it puts the picture on the screen itself
    // (returning true), the receiver is not woken for it.
    using Put = std::function<bool(const QImage &)>;
    void attach(QObject *receiver, std::function<void()> wake, Put put = {});
    void detach();
    void publish(QImage image);
    // Pictures `put` showed.
    qint64 putCount() const;
    QImage take();
    QImage latest() const;
    void clear();

    // The drawing view's size in device pixels and its device pixel ratio; an empty size (the
    // view never laid out) leaves pictures at the stream's own size.
    void setViewSize(QSize devicePixels, qreal devicePixelRatio);
    // The size a picture of `source` pixels is made at for the view (fittedSize).
    QSize pictureSize(QSize source) const;
    // The size a picture of `source` pixels is shown at in a view of `view` (device pixels,
    // `devicePixelRatio` of them a point): fitted whole, its proportions kept; where that leaves at
    // most two points of the view uncovered either way, the view's size itself (a stretch of a
    // point or two, rather than a black hairline at an edge: the room's 375 x 210 player shows a
    // 16:9 stream); and an even width, rounded up (the colour converter's vector code works on
    // pairs of pixels, an odd width sends every line down its plain path at three times the cost):
    // a column past a filled view's right edge is cut when drawn, never a column left black. A
    // picture made at this size is shown as it is, unscaled.
    static QSize fittedSize(QSize source, QSize view, qreal devicePixelRatio);
    qreal devicePixelRatio() const;

private:
    mutable std::mutex m_mutex;
    QObject *m_receiver = nullptr;
    std::function<void()> m_wake;
    Put m_put;
    qint64 m_putCount = 0;
    QImage m_image;
    bool m_pending = false;
    QSize m_viewSize;
    qreal m_devicePixelRatio = 1.0;
};

// The pictures one decoder draws into, reused frame after frame: a picture goes back to the
// pool as soon as nobody else holds it (the frame slot keeps the newest, the drawing view the
// one it shows), so playing makes no new picture per frame. Lines are 64-byte aligned for the
// colour converter's vector code, which writes rows in pairs: a picture of an odd height has a
// spare row under it (ShownPictureConverter). Used by one thread; allocations() may be read from any.
class FramePool {
public:
    explicit FramePool(int capacity = 3) : m_capacity(capacity) {}

    // A picture of `size` that only the pool holds, to draw into through bits() (which then
    // copies nothing); hand out copies of it. A new size empties the pool.
    QImage &acquire(QSize size, QImage::Format format);
    // Pictures made since the pool was created.
    qint64 allocations() const { return m_allocations.load(); }
    int size() const { return int(m_pictures.size()); }
    void clear() { m_pictures.clear(); }

private:
    struct Picture {
        QImage image;
        quint64 lastUsed = 0;
    };
    const int m_capacity;
    std::vector<Picture> m_pictures;
    quint64 m_uses = 0;
    std::atomic<qint64> m_allocations{0};
};

} // namespace media
