#pragma once

#include "sandbox/SandboxHttp.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

class SandboxServer;

// One quality's clip, read once from the files made at build time.
struct StreamClip {
    struct Tag {
        quint8 type = 0;  // FLV tag type: 8 audio, 9 video
        qint64 ts_ms = 0; // time inside the clip
        bool keyframe = false;
        QByteArray data; // tag body
    };
    QByteArray flvHeader;             // file header + first previous-tag-size
    QByteArray metadata;              // script tag body
    QByteArray videoConfig;           // AVC sequence header body
    QByteArray audioConfig;           // AAC sequence header body
    std::vector<Tag> tags;            // media tags in file order
    std::vector<QByteArray> segments; // HLS segments, in order
    std::vector<qint64> segmentDurations_ms;
    qint64 period_ms = 0;           // length of one loop of the FLV clip
    qint64 hlsPeriod_ms = 0;        // length of one loop of the HLS segments
    QHash<int, int> loopContinuity; // MPEG-TS packet id -> packets with payload in one loop, mod 16

    static std::shared_ptr<StreamClip> load(const QString &dir);
    // Live segment k: the clip's segment k mod n as the loop it falls in carries it, its continuity
    // counters, time stamps and clock references going on from the loop before, so a player sees
    // one unbroken stream (no packet flagged corrupt, no time going back).
    QByteArray segment(qint64 k) const;
};

// Plays every room's live streams from the build-time clips, looped on one live clock: a sliding
// HLS playlist and an HTTP-FLV stream per quality. A sample room with a "stream_shape" plays that
// clip (a portrait or a square picture) in every quality. Delivery can be paused, for every room
// or for one, as a stalled network would: held requests and owed FLV data go out in a burst when
// it resumes, while the live edge keeps moving. A room's stream can also end: its viewers are
// disconnected and its streams answer 404 until it is live again.
class StreamService : public QObject {
public:
    explicit StreamService(QObject *parent = nullptr);
    ~StreamService() override;

    static QStringList qualities() { return {"269", "258", "259", "261", "264"}; }
    static StreamService *of(SandboxServer &server);

    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    void setRoomPaused(const QString &roomId, bool paused);
    bool isPaused(const QString &roomId) const { return m_paused || m_pausedRooms.contains(roomId); }
    void setRoomEnded(const QString &roomId, bool ended);
    bool isEnded(const QString &roomId) const { return m_endedRooms.contains(roomId); }
    // Milliseconds on the live clock: the time stamp of the newest data a viewer could have.
    qint64 liveEdge_ms() const;
    int flvViewerCount() const;

    void handle(const SandboxRequest &request, SandboxReply reply);

private:
    struct FlvViewer {
        SandboxReply reply; // writes at a slow fault's pace when one holds it
        QPointer<QTcpSocket> socket;
        QString room;
        std::shared_ptr<StreamClip> clip;
        qint64 loop = 0;
        size_t next = 0; // index into clip->tags
    };
    struct HeldRequest {
        SandboxRequest request;
        SandboxReply reply;
        QPointer<QTcpSocket> socket;
        QString room;
    };

    // The clip of a room's quality: the room's own shape when it has one.
    std::shared_ptr<StreamClip> clip(const QString &roomId, const QString &quality);
    void releaseHeld();
    QByteArray playlist(const StreamClip &clip) const;
    void startFlv(const QString &roomId, const std::shared_ptr<StreamClip> &clip, SandboxReply &reply);
    void pushFlv();
    static qint64 liveTime(const StreamClip &clip, qint64 loop, size_t index);
    static void seekToKeyframe(FlvViewer &viewer, qint64 at_ms);

    QString m_dir;
    QHash<QString, std::shared_ptr<StreamClip>> m_clips;
    QElapsedTimer m_clock;
    bool m_paused = false;
    QSet<QString> m_pausedRooms;
    QSet<QString> m_endedRooms;
    std::vector<FlvViewer> m_viewers;
    std::vector<HeldRequest> m_held;
    QTimer m_pushTimer;
};
