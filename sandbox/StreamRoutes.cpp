/*
 * Plays looped clips as live broadcasts under "/stream/", with one running clock deciding what is
 * current. HLS needs no state per viewer: the playlist is worked out from the clock, and a segment
 * from its number by moving the clip's time stamps on. Each FLV viewer instead has a position in
 * the loop, which a timer advances as tags fall due. Both start in handle(), which checks for an
 * ended room before a paused one. While paused, HLS requests are kept and FLV viewers get no
 * pictures; on resuming, the requests go through handle() again and the owed tags are pushed.
 */
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/StreamService.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Where the build put the clips; ZORV_STREAM_DIR in the environment overrides it (an installed
// service, a test with its own clips).
QString streamDir() {
    const QString fromEnv = qEnvironmentVariable("ZORV_STREAM_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef ZORV_STREAM_DIR
    return QStringLiteral(ZORV_STREAM_DIR);
#else
    return {};
#endif
}

// The live clock starts this far in, so the playlist has whole segments from the first request.
constexpr qint64 kLiveHeadStart_ms = 10000;
// Owed FLV data beyond this is skipped, as a server drops what a viewer can no longer use.
constexpr qint64 kMaxFlvBacklog_ms = 8000;
// Unsent bytes allowed per viewer; pushFlv() aborts the connection beyond this, so a client that
// doesn't read can't make the buffer grow without end.
constexpr qint64 kMaxSocketBacklog_bytes = 4 * 1024 * 1024;
constexpr int kPlaylistSegments = 3;

// The bytes go through quint8 because plain char may be signed, and a byte from 0x80 up would then
// spread its sign bit over the result. The bytes 00 01 2C give 300.
quint32 be24(const char *p) {
    return (quint32(quint8(p[0])) << 16) | (quint32(quint8(p[1])) << 8) | quint32(quint8(p[2]));
}

// Builds a whole FLV tag: an 11-byte header, the body and a 4-byte trailer. The size field holds
// 24 bits, so the body must be under 16 MiB.
QByteArray flvTag(quint8 type, qint64 ts_ms, const QByteArray &body) {
    QByteArray tag;
    tag.reserve(11 + body.size() + 4);
    const quint32 size = quint32(body.size());
    const quint32 ts = quint32(ts_ms);
    tag.append(char(type));
    tag.append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    // The low 24 bits of the time go first and the top 8 bits last, as FLV orders them: 0x01000002
    // is written 00 00 02 01.
    tag.append(char(ts >> 16)).append(char(ts >> 8)).append(char(ts)).append(char(ts >> 24));
    tag.append(3, '\0');
    tag.append(body);
    // The trailer counts the header and body but not its own four bytes, so a 100-byte body gives
    // 111.
    const quint32 prev = quint32(11 + body.size());
    tag.append(char(prev >> 24)).append(char(prev >> 16)).append(char(prev >> 8)).append(char(prev));
    return tag;
}

// A live stream's script tag has no duration, as a live encoder writes it: the clip's own (the
// file's length) would make the looping broadcast look like a recording. Its number (an AMF0
// double after the key) becomes 0.
QByteArray liveMetadata(QByteArray body) {
    // The length is passed because the key contains zero bytes: 2 for the name's length, 8 for the
    // name, 1 for the number marker. The literal is split since the "d" would otherwise be read as
    // part of the hex escape before it.
    static const QByteArray key("\x00\x08"
                                "duration"
                                "\x00",
                                11);
    const qsizetype at = body.indexOf(key);
    if (at >= 0 && at + key.size() + 8 <= body.size())
        body.replace(at + key.size(), 8, QByteArray(8, '\0'));
    return body;
}

// Sorts the file's tags into decoder set-up, kept aside to be sent once per viewer, and media
// tags, which are looped. The smallest file accepted is a 9-byte header and the 4-byte
// previous-tag size after it.
bool parseFlv(const QByteArray &file, StreamClip &clip) {
    if (file.size() < 13 || !file.startsWith("FLV"))
        return false;
    const int headerSize =
        int(quint8(file[5]) << 24 | quint8(file[6]) << 16 | quint8(file[7]) << 8 | quint8(file[8]));
    if (headerSize < 9 || headerSize + 4 > file.size())
        return false;
    clip.flvHeader = file.left(headerSize + 4);
    qint64 pos = headerSize + 4;
    qint64 lastTs = 0;
    qint64 frameGap = 40;
    while (pos + 11 <= file.size()) {
        const char *p = file.constData() + pos;
        const quint8 type = quint8(p[0]) & 0x1f;
        const quint32 size = be24(p + 1);
        const qint64 ts = qint64(be24(p + 4)) | (qint64(quint8(p[7])) << 24);
        // A tag cut off by the end of the file stops the parse, and the tags before it are kept.
        if (pos + 11 + qint64(size) + 4 > file.size())
            break;
        const QByteArray body = file.mid(pos + 11, size);
        pos += 11 + size + 4;
        if (type == 18) {
            clip.metadata = liveMetadata(body);
        } else if (type == 9 && body.size() >= 2) {
            // Codec 7 with packet type 0 is the AVC sequence header. It stays out of the tags so
            // that it isn't repeated in every loop.
            if ((quint8(body[0]) & 0x0f) == 7 && body[1] == 0) {
                clip.videoConfig = body;
            } else {
                // The gap is the last rise between picture times, and 40 ms stands if there was
                // none. Pictures at 0, 40 and 80 give a gap of 40 and a period of 120, so the next
                // loop's first picture falls one frame after the last. Audio times don't count
                // towards the period.
                if (ts > lastTs && !clip.tags.empty())
                    frameGap = ts - lastTs;
                clip.tags.push_back({9, ts, (quint8(body[0]) >> 4) == 1, body});
                lastTs = std::max(lastTs, ts);
            }
        } else if (type == 8 && body.size() >= 2) {
            // Sound format 10 with packet type 0 is the AAC configuration, kept aside like the
            // video one.
            if ((quint8(body[0]) >> 4) == 10 && body[1] == 0)
                clip.audioConfig = body;
            else
                clip.tags.push_back({8, ts, false, body});
        }
    }
    // A loop lasts to the end of its last picture, rounded to whole frames.
    clip.period_ms = lastTs + frameGap;
    // Audio is optional, but without the video configuration no decoder could start, so such a
    // clip is refused.
    return !clip.tags.empty() && !clip.videoConfig.isEmpty();
}

constexpr int kTsPacket = 188;
constexpr qint64 kTimestampWrap = qint64(1) << 33; // PTS, DTS and the PCR base count 33 bits

int tsPid(const char *p) {
    return (quint8(p[1]) & 0x1f) << 8 | quint8(p[2]);
}

// Continuity counters advance only on packets with a payload, so counting in load() and shifting
// in shiftTsPacket() must both use this test.
bool tsHasPayload(const char *p) {
    return (quint8(p[3]) & 0x10) != 0;
}

// Offset of the payload in a packet (after the adaptation field), or -1 when it has none.
int tsPayloadOffset(const char *p) {
    if (!tsHasPayload(p))
        return -1;
    // The payload follows the 4-byte header or, with an adaptation field, its length byte and that
    // many more bytes: a length of 7 gives offset 12.
    const int offset = (quint8(p[3]) & 0x20) ? 5 + quint8(p[4]) : 4;
    return offset < kTsPacket ? offset : -1;
}

// Adds ticks (90 kHz) to the 33-bit time stamp of a PES header field at p (5 bytes).
void shiftTimestamp(char *p, qint64 ticks) {
    const quint8 prefix = quint8(p[0]) & 0xf0;
    // The 33 bits are stored as groups of 3, 15 and 15, each followed by a marker bit that is
    // always 1. Reading drops the markers and writing sets them again.
    qint64 ts = (qint64(quint8(p[0]) >> 1) & 0x07) << 30 | qint64(quint8(p[1])) << 22 |
                qint64(quint8(p[2]) >> 1) << 15 | qint64(quint8(p[3])) << 7 | qint64(quint8(p[4]) >> 1);
    // Wraps as the field itself does: 90 ticks added to the highest value, 2^33 - 1, give 89.
    ts = (ts + ticks) % kTimestampWrap;
    p[0] = char(prefix | ((ts >> 29) & 0x0e) | 1);
    p[1] = char(ts >> 22);
    p[2] = char(((ts >> 14) & 0xfe) | 1);
    p[3] = char(ts >> 7);
    p[4] = char(((ts << 1) & 0xfe) | 1);
}

// One 188-byte packet moved `loops` loops on: continuity counter, PCR, PTS and DTS.
void shiftTsPacket(char *p, qint64 loops, qint64 ticks, const QHash<int, int> &continuity) {
    const int pid = tsPid(p);
    if (tsHasPayload(p)) {
        // With 5 payload packets per loop, 3 loops on adds 15, so a counter of 14 becomes 29 and
        // is stored as 13. A packet id missing from the table adds 0.
        const int cc = (quint8(p[3]) & 0x0f) + int((loops % 16) * continuity.value(pid));
        p[3] = char((quint8(p[3]) & 0xf0) | (cc & 0x0f));
    }
    const bool adaptation = (quint8(p[3]) & 0x20) != 0;
    // A length of 7 is the least that holds the flags byte and the 6-byte PCR.
    if (adaptation && quint8(p[4]) >= 7 && (quint8(p[5]) & 0x10)) { // a PCR
        char *pcr = p + 6;
        qint64 base = qint64(quint8(pcr[0])) << 25 | qint64(quint8(pcr[1])) << 17 |
                      qint64(quint8(pcr[2])) << 9 | qint64(quint8(pcr[3])) << 1 | (quint8(pcr[4]) >> 7);
        base = (base + ticks) % kTimestampWrap;
        pcr[0] = char(base >> 25);
        pcr[1] = char(base >> 17);
        pcr[2] = char(base >> 9);
        pcr[3] = char(base >> 1);
        // The low seven bits belong to the reserved bits and the 27 MHz extension. They stay as
        // they are because the shift is a whole number of 90 kHz ticks.
        pcr[4] = char((quint8(pcr[4]) & 0x7f) | ((base & 1) << 7));
    }
    const int offset = tsPayloadOffset(p);
    // A PES header begins only in a packet with the unit-start flag. The 19 bytes reach to the end
    // of the DTS, so both stamps can be changed inside this packet.
    if (!(quint8(p[1]) & 0x40) || offset < 0 || offset + 19 > kTsPacket)
        return;
    char *pes = p + offset;
    // Program tables set the unit-start flag too, but lack this start code and are left alone.
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1)
        return;
    const quint8 streamId = quint8(pes[3]);
    if (!((streamId & 0xe0) == 0xc0 || (streamId & 0xf0) == 0xe0)) // audio or video
        return;
    // The two bits are 2 for a PTS alone and 3 for a PTS followed by a DTS.
    const quint8 flags = quint8(pes[7]) >> 6;
    if (flags & 0x2)
        shiftTimestamp(pes + 9, ticks);
    if (flags == 0x3)
        shiftTimestamp(pes + 14, ticks);
}

} // namespace

// With 4 segments, k = 10 is segment 2 carried 2 loops on. k must not be negative; handle()
// ensures this by accepting digits only.
QByteArray StreamClip::segment(qint64 k) const {
    const qint64 n = qint64(segments.size());
    QByteArray out = segments[size_t(k % n)];
    const qint64 loops = k / n;
    if (loops == 0)
        return out;
    // There are 90 ticks in a millisecond, so 2 loops of 8000 ms move the stamps by 1,440,000.
    const qint64 ticks = ((loops % kTimestampWrap) * (hlsPeriod_ms * 90 % kTimestampWrap)) % kTimestampWrap;
    // data() detaches the implicitly shared copy, so the clip's own segment keeps its first-loop
    // stamps for later calls.
    char *data = out.data();
    for (qint64 at = 0; at + kTsPacket <= out.size(); at += kTsPacket)
        if (data[at] == 0x47)
            shiftTsPacket(data + at, loops, ticks, loopContinuity);
    return out;
}

// Gives a complete clip or null: one file that can't be opened fails the whole load.
std::shared_ptr<StreamClip> StreamClip::load(const QString &dir) {
    auto clip = std::make_shared<StreamClip>();
    QFile flv(dir + QStringLiteral("/clip.flv"));
    if (!flv.open(QIODevice::ReadOnly) || !parseFlv(flv.readAll(), *clip))
        return nullptr;
    QFile m3u8(dir + QStringLiteral("/clip.m3u8"));
    if (!m3u8.open(QIODevice::ReadOnly))
        return nullptr;
    double duration = 0;
    for (const QByteArray &line : m3u8.readAll().split('\n')) {
        if (line.startsWith("#EXTINF:")) {
            // Remembered for the segment named on a following line; "#EXTINF:2.000," makes that
            // segment 2000 ms long.
            duration = line.mid(8).split(',').value(0).toDouble();
        } else if (!line.isEmpty() && !line.startsWith('#')) {
            QFile seg(dir + QLatin1Char('/') + QString::fromLatin1(line.trimmed()));
            if (!seg.open(QIODevice::ReadOnly))
                return nullptr;
            clip->segments.push_back(seg.readAll());
            const QByteArray &bytes = clip->segments.back();
            for (qint64 at = 0; at + kTsPacket <= bytes.size(); at += kTsPacket)
                if (bytes[at] == 0x47 && tsHasPayload(bytes.constData() + at)) {
                    // A new packet id starts at 0. The count runs over all the segments, because
                    // the counters have to carry on from one whole loop to the next.
                    int &count = clip->loopContinuity[tsPid(bytes.constData() + at)];
                    count = (count + 1) % 16;
                }
            clip->segmentDurations_ms.push_back(qint64(duration * 1000 + 0.5));
            clip->hlsPeriod_ms += clip->segmentDurations_ms.back();
        }
    }
    // playlist() divides by the period and segment() by the number of segments, so neither may be
    // zero.
    if (clip->segments.empty() || clip->hlsPeriod_ms <= 0)
        return nullptr;
    return clip;
}

// The object name set here is what of() searches for among the server's children. The push timer
// is only configured; startFlv() starts it when there is a viewer.
StreamService::StreamService(QObject *parent) : QObject(parent), m_dir(streamDir()) {
    setObjectName(QStringLiteral("streams"));
    m_clock.start();
    m_pushTimer.setInterval(20);
    connect(&m_pushTimer, &QTimer::timeout, this, [this] { pushFlv(); });
}

StreamService::~StreamService() = default;

StreamService *StreamService::of(SandboxServer &server) {
    return server.findChild<StreamService *>(QStringLiteral("streams"));
}

// Pausing doesn't touch this clock, which is why a resumed viewer finds itself behind.
qint64 StreamService::liveEdge_ms() const {
    return m_clock.elapsed() + kLiveHeadStart_ms;
}

// A closed connection still counts while its socket object exists and pushFlv() hasn't yet dropped
// the viewer.
int StreamService::flvViewerCount() const {
    return int(std::count_if(m_viewers.begin(), m_viewers.end(),
                             [](const FlvViewer &v) { return !v.socket.isNull(); }));
}

void StreamService::setPaused(bool paused) {
    if (m_paused == paused)
        return;
    m_paused = paused;
    if (!paused)
        releaseHeld();
}

// Room and global pauses are independent: lifting one leaves a room paused while the other holds,
// and releaseHeld() keeps its requests.
void StreamService::setRoomPaused(const QString &roomId, bool paused) {
    if (m_pausedRooms.contains(roomId) == paused)
        return;
    if (paused)
        m_pausedRooms.insert(roomId);
    else
        m_pausedRooms.remove(roomId);
    if (!paused)
        releaseHeld();
}

void StreamService::setRoomEnded(const QString &roomId, bool ended) {
    if (!ended) {
        m_endedRooms.remove(roomId);
        return;
    }
    // Marked before releaseHeld() runs, so requests held for this room are let through even during
    // a pause and get the 404.
    m_endedRooms.insert(roomId);
    // What was sent still arrives; then the connection closes, as when a broadcast ends.
    for (FlvViewer &v : m_viewers)
        if (v.room == roomId && v.socket)
            v.socket->disconnectFromHost();
    releaseHeld();
}

// Requests held while their room was paused go on once it is not.
void StreamService::releaseHeld() {
    std::vector<HeldRequest> held;
    // The list is emptied first because requests may be put back into m_held during the loop,
    // which would upset iterating over it.
    held.swap(m_held);
    for (HeldRequest &h : held) {
        if (!h.socket)
            continue;
        if (isPaused(h.room) && !isEnded(h.room))
            m_held.push_back(std::move(h));
        else
            handle(h.request, h.reply);
    }
    // Sends owed FLV data at once instead of at the next timer tick.
    pushFlv();
}

std::shared_ptr<StreamClip> StreamService::clip(const QString &roomId, const QString &quality) {
    if (!qualities().contains(quality))
        return nullptr;
    const std::optional<QJsonObject> room = sampleRoom(roomId);
    const QString shape = room ? room->value(QLatin1String("stream_shape")).toString() : QString();
    const QString folder = shape.isEmpty() ? quality : shape;
    auto it = m_clips.find(folder);
    if (it != m_clips.end())
        return it.value();
    auto loaded = StreamClip::load(m_dir + QLatin1Char('/') + folder);
    if (loaded)
        m_clips.insert(folder, loaded);
    // A failed load isn't cached, so the next request tries the files again.
    return loaded;
}

void StreamService::handle(const SandboxRequest &request, SandboxReply reply) {
    static const QRegularExpression flvPath(QStringLiteral("^/stream/([A-Za-z0-9_-]+)/(\\d+)\\.flv$"));
    static const QRegularExpression hlsPath(
        QStringLiteral("^/stream/([A-Za-z0-9_-]+)/(\\d+)/(index\\.m3u8|seg(\\d+)\\.ts)$"));
    const QRegularExpressionMatch flv = flvPath.match(request.path);
    const QRegularExpressionMatch hls = hlsPath.match(request.path);
    const QString room = flv.hasMatch() ? flv.captured(1) : hls.captured(1);
    const QString quality = flv.hasMatch() ? flv.captured(2) : hls.captured(2);
    std::shared_ptr<StreamClip> c = (flv.hasMatch() || hls.hasMatch()) ? clip(room, quality) : nullptr;
    if (!c) {
        reply.send("no such stream\n", "text/plain", 404);
        return;
    }
    if (isEnded(room)) {
        reply.send("the broadcast has ended\n", "text/plain", 404);
        return;
    }
    if (isPaused(room)) {
        if (flv.hasMatch()) {
            startFlv(room, c, reply); // the header goes out; the pictures wait for the network to return
        } else {
            // The socket is watched so that a request whose client has gone is dropped on release.
            m_held.push_back({request, reply, QPointer<QTcpSocket>(reply.socket()), room});
        }
        return;
    }
    if (flv.hasMatch()) {
        startFlv(room, c, reply);
        return;
    }
    if (hls.captured(3) == QLatin1String("index.m3u8")) {
        reply.send(playlist(*c), "application/vnd.apple.mpegurl");
        return;
    }
    bool ok = false;
    // The pattern guarantees digits, but a number too large for 64 bits still fails here and gets
    // a 404.
    const qint64 k = hls.captured(4).toLongLong(&ok);
    if (!ok) {
        reply.send("no such segment\n", "text/plain", 404);
        return;
    }
    reply.send(c->segment(k), "video/mp2t");
}

QByteArray StreamService::playlist(const StreamClip &clip) const {
    const qint64 n = qint64(clip.segments.size());
    const qint64 now = liveEdge_ms();
    // Find the newest segment that has ended on the live clock.
    const qint64 loop = now / clip.hlsPeriod_ms;
    qint64 inLoop = now % clip.hlsPeriod_ms;
    // Starts from the previous loop's last segment, in case none of this loop's has ended. With
    // four 2000 ms segments at 13000 ms, loop is 1 and inLoop 5000: latest goes from 3 to 4 to 5,
    // then the third subtraction falls below zero. The list is then segments 3 to 5.
    qint64 latest = loop * n - 1;
    for (qint64 i = 0; i < n; ++i) {
        inLoop -= clip.segmentDurations_ms[size_t(i)];
        if (inLoop < 0)
            break;
        latest = loop * n + i;
    }
    const qint64 first = std::max<qint64>(0, latest - kPlaylistSegments + 1);
    // The longest duration in whole seconds, rounded up, so 2001 ms gives 3. It covers all the
    // segments, not just those listed, so it stays the same as the window slides.
    qint64 target = 1;
    for (qint64 d : clip.segmentDurations_ms)
        target = std::max(target, (d + 999) / 1000);
    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n";
    out += "#EXT-X-TARGETDURATION:" + QByteArray::number(target) + "\n";
    out += "#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + "\n";
    for (qint64 k = first; k <= latest; ++k) {
        out += "#EXTINF:" +
               QByteArray::number(double(clip.segmentDurations_ms[size_t(k % n)]) / 1000.0, 'f', 3) + ",\n";
        out += "seg" + QByteArray::number(k) + ".ts\n";
    }
    // No end marker is written, so players keep reloading the list.
    return out;
}

qint64 StreamService::liveTime(const StreamClip &clip, qint64 loop, size_t index) {
    return loop * clip.period_ms + clip.tags[index].ts_ms;
}

// Puts the viewer on the newest keyframe at or before at_ms, as a live server's picture cache
// does, so a new viewer can show a picture at once.
void StreamService::seekToKeyframe(FlvViewer &viewer, qint64 at_ms) {
    const StreamClip &clip = *viewer.clip;
    qint64 loop = at_ms / clip.period_ms;
    // The second try covers a time before the first keyframe of its loop, for which the previous
    // loop's last keyframe is the newest.
    for (int tries = 0; tries < 2; ++tries, --loop) {
        size_t best = clip.tags.size();
        for (size_t i = 0; i < clip.tags.size(); ++i) {
            if (clip.tags[i].keyframe && liveTime(clip, loop, i) <= at_ms)
                best = i;
        }
        if (best < clip.tags.size()) {
            viewer.loop = loop;
            viewer.next = best;
            return;
        }
    }
    // Reached when the clip has no keyframe; the viewer then starts at the top of the current
    // loop.
    viewer.loop = std::max<qint64>(0, at_ms / clip.period_ms);
    viewer.next = 0;
}

void StreamService::startFlv(const QString &roomId, const std::shared_ptr<StreamClip> &c,
                             SandboxReply &reply) {
    QTcpSocket *socket = reply.socket();
    if (!socket)
        return;
    FlvViewer viewer{reply, QPointer<QTcpSocket>(socket), roomId, c, 0, 0};
    seekToKeyframe(viewer, liveEdge_ms());
    // The configuration tags carry the first media tag's time, so the player's timeline doesn't
    // jump from zero to the live time.
    const qint64 start = liveTime(*c, viewer.loop, viewer.next);
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\nCache-Control: no-cache\r\n"
                      "Connection: close\r\n\r\n";
    head += c->flvHeader;
    head += flvTag(18, 0, c->metadata);
    head += flvTag(9, start, c->videoConfig);
    if (!c->audioConfig.isEmpty())
        head += flvTag(8, start, c->audioConfig);
    reply.stream(head);
    reply.markStreamed(200);
    m_viewers.push_back(viewer);
    if (!m_pushTimer.isActive())
        m_pushTimer.start();
    // Sends the tags from the keyframe up to the live edge without waiting for the timer. In a
    // paused room only the head has gone out.
    pushFlv();
}

void StreamService::pushFlv() {
    // Closed connections are removed first, so the loop below can use each socket. A viewer
    // aborted there is removed on a later call.
    m_viewers.erase(std::remove_if(m_viewers.begin(), m_viewers.end(),
                                   [](const FlvViewer &v) {
                                       return v.socket.isNull() ||
                                              v.socket->state() != QAbstractSocket::ConnectedState;
                                   }),
                    m_viewers.end());
    if (m_viewers.empty()) {
        m_pushTimer.stop();
        return;
    }
    const qint64 now = liveEdge_ms();
    for (FlvViewer &v : m_viewers) {
        // The position stays put while the clock runs on, and the difference is what goes out as a
        // burst on resuming.
        if (isPaused(v.room) || isEnded(v.room))
            continue;
        const StreamClip &c = *v.clip;
        // A viewer 5 seconds behind gets everything it is owed; one 20 seconds behind jumps to the
        // newest keyframe, since decoding can't restart between keyframes.
        if (now - liveTime(c, v.loop, v.next) > kMaxFlvBacklog_ms)
            seekToKeyframe(v, now);
        if (v.reply.streamBacklog() > kMaxSocketBacklog_bytes) {
            v.socket->abort(); // a viewer that stopped reading
            continue;
        }
        QByteArray out;
        // Ends because parseFlv() makes the period at least 1 ms, so each wrap to the next loop
        // moves the time forward.
        while (liveTime(c, v.loop, v.next) <= now) {
            const StreamClip::Tag &tag = c.tags[v.next];
            out += flvTag(tag.type, liveTime(c, v.loop, v.next), tag.data);
            if (++v.next == c.tags.size()) {
                v.next = 0;
                ++v.loop;
            }
        }
        if (!out.isEmpty())
            v.reply.stream(out);
    }
}

void installStreamRoutes(SandboxServer &server) {
    // The server owns the service as its QObject child, which is also how StreamService::of()
    // finds it.
    auto *service = new StreamService(&server);
    server.http().routePrefix(
        QStringLiteral("/stream/"),
        [service](const SandboxRequest &request, SandboxReply reply) { service->handle(request, reply); });
}
