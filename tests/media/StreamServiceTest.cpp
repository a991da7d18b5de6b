/*
 * Checks a sandbox server's live streams over real HTTP: each test starts its own server, requests
 * stream URLs from it and judges the status and bytes that come back. One helper turns a URL into
 * a status and body, waiting in the event loop, and another pulls the sequence number out of a
 * playlist. That number links the requests, naming a segment to fetch and showing later that the
 * window slid.
 */
#include "sandbox/StreamService.h"
#include "sandbox/SandboxServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Fetched {
    int status = 0;
    QByteArray body;
};

// Reads a whole reply, or (for an endless stream) its first bytes.
Fetched fetch(const QString &url, qint64 firstBytes = -1) {
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    Fetched out;
    (void)QTest::qWaitFor(
        [&] {
            // An endless stream never finishes, so a positive `firstBytes` ends the wait early.
            // The wait's result is dropped: after 5 seconds the caller gets whatever has arrived.
            if (firstBytes > 0 && reply->bytesAvailable() >= firstBytes)
                return true;
            return reply->isFinished();
        },
        5000);
    // With no HTTP response the attribute is invalid and converts to 0, which fails the callers'
    // status checks.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Read before the abort, which closes the reply.
    out.body = reply->readAll();
    reply->abort();
    reply->deleteLater();
    return out;
}

qint64 mediaSequence(const QByteArray &playlist) {
    const QRegularExpressionMatch m =
        QRegularExpression("#EXT-X-MEDIA-SEQUENCE:(\\d+)").match(QString::fromLatin1(playlist));
    // -1 is below any real sequence, so a failed fetch while polling counts as "not moved yet".
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace

TEST(StreamService, ServesASlidingLivePlaylistAndItsSegments) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const Fetched first = fetch(server.baseUrl() + "/stream/room-9/261/index.m3u8");
    ASSERT_EQ(first.status, 200);
    EXPECT_FALSE(first.body.contains("#EXT-X-ENDLIST")); // live
    EXPECT_EQ(first.body.count("#EXTINF:"), 3);
    const qint64 sequence = mediaSequence(first.body);
    ASSERT_GE(sequence, 0);

    const Fetched segment = fetch(server.baseUrl() + QString("/stream/room-9/261/seg%1.ts").arg(sequence));
    EXPECT_EQ(segment.status, 200);
    ASSERT_FALSE(segment.body.isEmpty());
    EXPECT_EQ(segment.body.at(0), char(0x47)); // MPEG-TS sync byte

    // A second later the window has moved on by one segment.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return mediaSequence(fetch(server.baseUrl() + "/stream/room-9/261/index.m3u8").body) > sequence;
        },
        3000));
}

TEST(StreamService, FlvStartsWithItsHeaderAndRefusesUnknownStreams) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const Fetched flv = fetch(server.baseUrl() + "/stream/7/259.flv", 64);
    EXPECT_EQ(flv.status, 200);
    EXPECT_TRUE(flv.body.startsWith("FLV"));

    // In turn: an unserved id, a wrong playlist name, a segment that is not a number, and a room
    // with a space.
    for (const char *path :
         {"/stream/7/123.flv", "/stream/7/259/other.m3u8", "/stream/7/259/segx.ts", "/stream/a b/259.flv"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fetch(server.baseUrl() + path).status, 404);
    }
}

TEST(StreamService, ASlowFaultHoldsThePlaylistAndPacesTheLiveFlv) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    constexpr int kHold_ms = 300, kRate = 8000;
    server.http().faults().add(
        {"/stream/slow/*", SandboxFaults::Kind::Slow, 0, {}, 500, kHold_ms, 10, kRate});

    QElapsedTimer clock;
    clock.start();
    const Fetched playlist = fetch(server.baseUrl() + "/stream/slow/259/index.m3u8");
    EXPECT_EQ(playlist.status, 200);
    EXPECT_TRUE(playlist.body.startsWith("#EXTM3U"));
    EXPECT_GE(clock.elapsed(), kHold_ms - 20);

    // Unpaced, a new viewer gets the pictures since the last keyframe at once, then the live
    // stream (some 18 KB/s): paced, never more than the rate allows since the hold ended.
    QNetworkAccessManager nam;
    clock.restart();
    QNetworkReply *flv = nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/stream/slow/259.flv")));
    QByteArray got;
    qint64 firstByte_ms = -1;
    while (clock.elapsed() < 1500) {
        // Waiting runs the event loop, without which the reply would receive nothing.
        QTest::qWait(20);
        got += flv->readAll();
        if (firstByte_ms < 0 && !got.isEmpty())
            firstByte_ms = clock.elapsed();
        // The allowance is 1000 bytes during the hold, then grows with time: at 800 ms it is 500 *
        // 8000 / 1000 + 1000 = 5000 bytes.
        EXPECT_LE(got.size(), std::max<qint64>(0, clock.elapsed() - kHold_ms) * kRate / 1000 + 1000);
    }
    EXPECT_TRUE(got.startsWith("FLV"));
    EXPECT_GE(firstByte_ms, kHold_ms - 20);
    flv->abort();
    flv->deleteLater();
}
