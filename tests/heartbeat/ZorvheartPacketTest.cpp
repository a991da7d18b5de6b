/*
 * Checks the heartbeat wire format without a socket: requests are framed, identity and reply
 * bodies are mapped to and from JSON, a byte stream is cut into replies, and a count becomes
 * display text. The replies fed to the reader are built with the request framer, so both
 * directions are taken to share one five-byte head.
 */
#include "player/heartbeat/ZorvheartPacket.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace zorvheart;

namespace {
QByteArray reply(const QByteArray &body, quint16 counter = 7) {
    QByteArray r = request(counter, body);
    r[0] = char(0x02); // the reply's type byte is not read
    return r;
}
} // namespace

TEST(ZorvheartPacket, RequestsCarryTheHeadBigEndianAndTheIdentityOnlyWhenGiven) {
    EXPECT_EQ(request(2), QByteArray::fromHex("0100020000"));
    EXPECT_EQ(request(0xABCD), QByteArray::fromHex("01abcd0000"));
    // 300 is 0x012c, so both length bytes are non-zero, and the whole packet is 5 + 300 = 305
    // bytes.
    const QByteArray body(300, 'x');
    EXPECT_EQ(request(1, body).left(5), QByteArray::fromHex("010001012c"));
    EXPECT_EQ(request(1, body).size(), 305);
    // A body the 16-bit length cannot describe is not sent at all rather than mis-framed.
    EXPECT_EQ(request(1, QByteArray(70000, 'x')), QByteArray::fromHex("0100010000"));

    // A null string leaves its key out of the JSON. The expected text also fixes the key order:
    // dev_id comes before room_id, although the room is the first argument.
    struct Case {
        QString room, device;
        QByteArray json;
    } cases[] = {
        {"10001", "dev-1", R"({"dev_id":"dev-1","room_id":"10001"})"},
        {QString(), "dev-1", R"({"dev_id":"dev-1"})"},
        {"10001", QString(), R"({"room_id":"10001"})"},
        {QString(), QString(), "{}"},
        {"", "", R"({"dev_id":"","room_id":""})"}, // empty is present, unlike absent
        {QString::fromUtf8("房间"), "d", QByteArray(R"({"dev_id":"d","room_id":")") + "房间" + "\"}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(identityBody(c.room, c.device), c.json) << c.json.constData();
    // 70000 characters exceed 65535, the largest 16-bit length, so the builder returns an empty
    // body.
    EXPECT_TRUE(identityBody(QString(70000, 'r'), "d").isEmpty());
}

TEST(ZorvheartPacket, ReplyBodiesBecomeRecordsOnlyFromJsonObjects) {
    // cnt and pv are compared only where record is true. A wrong field does not spoil the record:
    // "42" becomes 42, 1.9 becomes 1, and null, an array or 1e300 becomes 0.
    struct Case {
        QByteArray body;
        bool record;
        qint64 cnt, pv;
    } cases[] = {
        {R"({"cnt":12345,"pv":7})", true, 12345, 7},
        {R"({"cnt":4611686018427387904,"pv":-3})", true, 4611686018427387904LL, -3},
        {R"({"cnt":"42","pv":1.9})", true, 42, 1},
        {R"({"pv":5})", true, 0, 5},
        {R"({"cnt":null,"pv":[1],"x":1})", true, 0, 0},
        {R"({"cnt":1e300})", true, 0, 0},
        {"{}", true, 0, 0},
        {"[1,2]", false, 0, 0},
        {"12", false, 0, 0},
        {"not json", false, 0, 0},
        {"{\"cnt\":\xff}", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        const auto record = parseReplyBody(c.body);
        ASSERT_EQ(record.has_value(), c.record) << c.body.constData();
        if (record) {
            EXPECT_EQ(record->cnt, c.cnt) << c.body.constData();
            EXPECT_EQ(record->pv, c.pv) << c.body.constData();
        }
    }
}

TEST(ZorvheartPacket, TheReaderTakesRepliesExactlyByLengthInAnyPieces) {
    const QByteArray stream =
        reply(R"({"cnt":1,"pv":2})") + reply({}) + reply("garbage") + reply(R"({"cnt":3})");
    for (qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(5), stream.size()}) {
        // A new reader for each piece size, because it carries a half-read reply from one call to
        // the next.
        ReplyReader reader;
        QList<qint64> counts;
        int empty = 0, unreadable = 0;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            QByteArrayView part = QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at));
            // One call gives at most one event and may leave bytes over, so the rest is offered
            // again until the piece is used up.
            while (!part.isEmpty()) {
                qsizetype used = 0;
                const auto event = reader.take(part, &used);
                // Without progress the inner loop would never end.
                ASSERT_GT(used, 0);
                part = part.sliced(used);
                counts +=
                    event == ReplyReader::Event::Reply ? QList<qint64>{reader.reply().cnt} : QList<qint64>{};
                empty += event == ReplyReader::Event::EmptyReply;
                unreadable += event == ReplyReader::Event::UnreadableBody;
                EXPECT_LE(reader.bufferedBytes(), kMaxReplyBodyLength);
            }
        }
        EXPECT_EQ(counts, (QList<qint64>{1, 3})) << piece;
        EXPECT_EQ(empty, 1);
        EXPECT_EQ(unreadable, 1);
    }
}

TEST(ZorvheartPacket, AnOverLongReplyStopsTheReaderBeforeItBuffersTheBody) {
    ReplyReader reader;
    qsizetype used = 0;
    const QByteArray head = QByteArray::fromHex("0100011001"); // announces 4097 bytes
    EXPECT_EQ(reader.take(head, &used), ReplyReader::Event::Oversized);
    EXPECT_TRUE(reader.stopped());
    EXPECT_EQ(reader.wanted(), 0);
    // A stopped reader takes nothing more, so a caller that loops until its input is empty has to
    // check for this state.
    EXPECT_EQ(reader.take(QByteArray(100, 'x'), &used), ReplyReader::Event::None);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(reader.bufferedBytes(), 0);

    // The bound is inclusive: a body of exactly that length is read to its end and fails only
    // because spaces are not JSON.
    ReplyReader atBound;
    const QByteArray longest = reply(QByteArray(kMaxReplyBodyLength, ' '));
    EXPECT_EQ(atBound.take(longest, &used), ReplyReader::Event::None); // the head
    EXPECT_EQ(atBound.take(QByteArrayView(longest).sliced(5), &used), ReplyReader::Event::UnreadableBody);
}

TEST(AudienceCount, TextBelowAndAboveTenThousand) {
    // From 10000 on, the count is divided by 10000 and rounded to one decimal: 1234567 gives
    // 123.4567 and so 123.5.
    struct Case {
        qint64 count;
        const char *text;
    } cases[] = {{0, "0"},          {9999, "9999"},       {10000, "1.0万"}, {12345, "1.2万"},
                 {99999, "10.0万"}, {1234567, "123.5万"}, {-5, "-5"}};
    QLocale::setDefault(QLocale(QLocale::German)); // a decimal comma must not leak in
    for (const Case &c : cases)
        EXPECT_EQ(audienceCountText(c.count), QString::fromUtf8(c.text)) << c.count;
    // The default locale is shared by the whole process, so later tests must not inherit the
    // German one.
    QLocale::setDefault(QLocale::c());
}
