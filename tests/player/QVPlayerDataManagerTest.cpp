/*
 * Runs QVPlayerDataManager against two local HTTP servers: a sandbox with ready-made rooms, and a
 * scripted one whose replies each test writes itself. A test first picks its server, which points
 * the shared API manager at it, then prepares a room and asks for stream addresses by quality
 * title. The fixture turns the callbacks into Outcome values that also tell whether the callback
 * ran before the call returned, which separates cached answers from fetched ones. Stream lifetimes
 * follow a ManualClock, while replies arrive through the real event loop.
 */
#include "TestHttpServer.h"

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/settings/ZVSettingsStore.h"
#include "platform/foundation/ManualClock.h"
#include "platform/net/NetworkReachability.h"
#include "player/QVPlayerDataManager.h"
#include "player/ZVVideoQualityTitles.h"
#include "sandbox/SandboxServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets the id alone, which is what the address request sends as room_id. A null string gives the
// room without an id.
std::shared_ptr<IdsFeedItem> room(const QString &jumpId) {
    auto item = std::make_shared<IdsFeedItem>();
    item->setJump_id(jumpId);
    return item;
}

// What one prepare or address request ended with.
struct Outcome {
    // Set by whichever callback runs, and polled by wait().
    bool done = false;
    // True when the callback ran inside the call itself, as it does for a cache hit or a local
    // refusal.
    bool synchronous = false;
    std::optional<ZVError> error;
    // Stays null after a prepare and after an error. An address request can also succeed with a
    // null url, when the room has changed meanwhile.
    QString url;
};

// GoogleTest builds a new fixture for each test, so the source and its cache start empty. The API
// manager, the settings store and the reachability monitor are shared by the whole process and
// keep what a test gives them.
class StreamSource : public ::testing::Test {
protected:
    void SetUp() override { ReachabilityMonitor::sharedMonitor().startMonitoring(); }
    void TearDown() override { ReachabilityMonitor::sharedMonitor().stopMonitoring(); }

    // The base URL is read after start(), once the server is listening. A failed ASSERT leaves
    // only this helper, not the calling test.
    void useSandbox() {
        ASSERT_TRUE(sandbox.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(sandbox.baseUrl()));
    }
    void useScript() {
        ASSERT_TRUE(script.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(script.baseUrl()));
    }
    // Wraps the data in the service's success envelope, with error 0, and gives that same reply to
    // every request until the script is changed.
    void answer(const QJsonObject &data) {
        script.answerAll(
            {.body = QJsonDocument(QJsonObject{{"error", 0}, {"msg", ""}, {"data", data}}).toJson()});
    }
    // Runs the event loop for up to 5 s of real time, which the ManualClock does not move. If the
    // callback has already run, it returns at once.
    static bool wait(const Outcome &o) {
        return QTest::qWaitFor([&] { return o.done; }, 5000);
    }

    // Switches the room and then loads its streams. Use prepareCurrent() to load again without
    // switching.
    Outcome prepare(const QString &roomId) {
        source.setAnchorRoomModel(rooms.emplace_back(room(roomId)));
        return prepareCurrent();
    }
    Outcome prepareCurrent() {
        Outcome o;
        // Still false while the call is on the stack, so a callback that sees it false was run
        // synchronously.
        bool returned = false;
        source.initStreamInfoWithCompletion([&](const std::optional<ZVError> &e) {
            o = {true, !returned, e, {}};
        });
        returned = true;
        // The callback writes to this function's locals, so the wait has to come before the
        // return.
        EXPECT_TRUE(wait(o));
        return o;
    }
    // Either callback completes the outcome: success fills url and leaves error empty, failure
    // does the reverse.
    Outcome address(const QString &title) {
        Outcome o;
        bool returned = false;
        source.streamUrlForQualitytag(
            title,
            [&](const QString &url) {
                o = {true, !returned, std::nullopt, url};
            },
            [&](const ZVError &e) {
                o = {true, !returned, e, {}};
            });
        returned = true;
        EXPECT_TRUE(wait(o));
        return o;
    }

    // Members are built in this order and destroyed in reverse, so the network status, the clock
    // and the servers are there before source is built and stay until it is gone.
    ScopedNetworkStatus network{NetworkStatus::ViaWiFi};
    ManualClock clock;
    SandboxServer sandbox;
    zorvtest::TestHttpServer script;
    QVPlayerDataManager source;
    std::vector<std::shared_ptr<IdsFeedItem>> rooms; // the room model keeps them alive
};

// Keeps the listed order, so comparisons check the order of the qualities as well as their
// presence.
QStringList titles(const QVariantList &qualities) {
    QStringList out;
    for (const QVariant &q : qualities)
        out << q.toMap().value("title").toString();
    return out;
}

} // namespace

TEST(ZVVideoQualityTitles, TheFiveCodesAndTheirTitles) {
    // A QMap sorts by code, so this comparison says nothing about menu order. The next one does,
    // with 269 in front.
    const QMap<qint64, QString> expected{
        {269, "原画"}, {258, "标清"}, {259, "高清"}, {261, "超清"}, {264, "蓝光"}};
    EXPECT_EQ(ZVVideoQualityTitles(), expected);
    EXPECT_EQ(ZVVideoQualityMenuCodes(), (QList<qint64>{269, 258, 259, 261, 264}));
    EXPECT_EQ(videoQualityTitle(kDefaultVideoQualityCode), "高清");
    // An unknown code gives a null string, not merely an empty one.
    EXPECT_TRUE(videoQualityTitle(100).isNull());
}

TEST_F(StreamSource, ALiveRoomPlaysItsStandInStreamInTheStoredQuality) {
    useSandbox();
    const Outcome ready = prepare("10001");
    ASSERT_FALSE(ready.error) << ready.error->localizedDescription().toStdString();
    EXPECT_EQ(source.qualityTag(), "高清"); // the default setting, 259
    // Listed in the room's own order, which ends with 原画, while the menu codes begin with it.
    EXPECT_EQ(titles(source.sourceQualities()), (QStringList{"标清", "高清", "超清", "蓝光", "原画"}));
    const Outcome url = address(source.qualityTag());
    // The prepare has already stored the streams, so no second request is needed.
    EXPECT_TRUE(url.synchronous);
    EXPECT_EQ(url.url, QStringLiteral("http://127.0.0.1:%1/stream/10001/259.flv").arg(sandbox.httpPort()));
    EXPECT_EQ(source.currentStreams()->value("expire_time").toString(), "1800");
    // The manual clock's wall time at its start. Both the lifetime and this stamp are kept as
    // text.
    EXPECT_EQ(source.currentStreams()->value("create_time_stamp").toString(), "1700000000");

    // Every third room streams HLS; even rooms offer three qualities.
    ASSERT_FALSE(prepare("10002").error);
    EXPECT_EQ(titles(source.sourceQualities()), (QStringList{"标清", "高清", "超清"}));
    // The overload without callbacks returns the address directly from the streams in hand. 超清 is
    // code 261, hence the path.
    const QString hls = source.streamUrlForQualitytag("超清");
    EXPECT_EQ(hls, QStringLiteral("http://127.0.0.1:%1/stream/10002/261/index.m3u8").arg(sandbox.httpPort()));

    // The address leads to the stand-in's live stream.
    QNetworkAccessManager network;
    // This local manager hides the fixture's network member for the rest of the test.
    QNetworkReply *playlist = network.get(QNetworkRequest(QUrl(hls)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return playlist->isFinished(); }, 10000));
    EXPECT_EQ(playlist->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(playlist->readAll().startsWith("#EXTM3U"));
    delete playlist;
}

TEST_F(StreamSource, FailuresCarryTheServiceCodeAndLeaveNothingBehind) {
    useSandbox();
    ASSERT_FALSE(prepare("10001").error);
    // A copy, to compare with after each failed fetch.
    const QJsonObject playing = *source.currentStreams();
    struct Case {
        QString roomId;
        qint64 code;
        QString msg;
    } cases[] = {
        {"10011", 121001, "房间已关闭"}, {"10012", 121000, "主播已下播"}, {"424242", 121002, "房间不存在"}};
    for (const Case &c : cases) {
        source.setAnchorRoomModel(rooms.emplace_back(room(c.roomId)));
        Outcome o;
        // Only completion and the error matter here, so synchronous is set to false without being
        // measured.
        source.getVideoInfo([&](const std::optional<ZVError> &e) { o = {true, false, e, {}}; });
        ASSERT_TRUE(wait(o));
        ASSERT_TRUE(o.error) << c.roomId.toStdString();
        EXPECT_EQ(o.error->domain, "live_stream");
        EXPECT_EQ(o.error->code, c.code);
        EXPECT_EQ(o.error->localizedDescription(), c.msg);
        EXPECT_FALSE(source.videoStreamsHash().contains(c.roomId));
        // The room model has moved on, but a failed fetch leaves the streams of 10001 in use.
        EXPECT_EQ(source.currentStreams(), playing);
    }

    // No room, or a room without an id: refused without asking the service.
    for (const auto &missing : {std::shared_ptr<IdsFeedItem>(), room(QString())}) {
        source.setAnchorRoomModel(missing);
        const Outcome o = prepareCurrent();
        ASSERT_TRUE(o.error);
        // An answer before the call returns can't have come from the server.
        EXPECT_TRUE(o.synchronous);
        EXPECT_EQ(o.error->domain, "localerror");
        EXPECT_EQ(o.error->code, -1);
        EXPECT_EQ(o.error->localizedDescription(), "房间信息不存在，可能已经停播了!");
    }
}

TEST_F(StreamSource, RoomsAreCachedSideBySideUntilTheyExpire) {
    useSandbox();
    EXPECT_FALSE(prepare("10001").synchronous);
    EXPECT_FALSE(prepare("10002").synchronous);
    // Both records were made at the same manual second, as the clock stands still while replies
    // arrive. They are now 1799 s old, one second short of their lifetime.
    clock.advance(1799);
    const Outcome back = prepare("10001");
    EXPECT_TRUE(back.synchronous); // from the cache, before the call returned
    EXPECT_FALSE(back.error);

    clock.advance(1); // 1800 s: no longer valid, and dropped when looked up
    EXPECT_FALSE(prepare("10002").synchronous);
    // The new record is stamped 1700000000 + 1800.
    EXPECT_EQ(source.videoStreamsHash().value("10002").value("create_time_stamp").toString(), "1700001800");

    EXPECT_TRUE(address("高清").synchronous);
    source.removeAllCachedStreams();
    EXPECT_TRUE(source.videoStreamsHash().isEmpty());
    // With the cache emptied, asking for an address fetches the current room again, and the reply
    // is stored under its id.
    EXPECT_FALSE(address("高清").synchronous);
    EXPECT_TRUE(source.videoStreamsHash().contains("10002"));
}

TEST_F(StreamSource, TheQualityFollowsTheSettingOrTheFirstListedOnCellular) {
    useSandbox();
    struct Case {
        QString roomId;
        qint64 setting;
        NetworkStatus network;
        QString title;
    } cases[] = {
        {"10001", 269, NetworkStatus::ViaWiFi, "原画"},     {"10001", 264, NetworkStatus::ViaWiFi, "蓝光"},
        {"10002", 264, NetworkStatus::ViaWiFi, "标清"},     // not offered: the first listed that is
        {"10002", 100, NetworkStatus::ViaWiFi, "标清"},     // a code outside the table
        {"10001", 264, NetworkStatus::ViaCellular, "标清"}, // cellular plays the first listed
    };
    // The clock never moves, so a room's later prepares are served from the cache. The quality is
    // still chosen anew each time, from the setting and the network of that row.
    for (const Case &c : cases) {
        ZVSettingsStore::sharedInstance().setVideoQuality(c.setting);
        network.set(c.network);
        ASSERT_FALSE(prepare(c.roomId).error);
        EXPECT_EQ(source.qualityTag(), c.title) << c.roomId.toStdString() << " " << c.setting;
    }
    // A chosen title stays until the next prepare or until it is set.
    network.set(NetworkStatus::ViaWiFi);
    // The last row left 标清 chosen on cellular. The change of network alone does not choose again.
    EXPECT_EQ(source.qualityTag(), "标清");
    source.setQualityTag("超清");
    EXPECT_EQ(source.qualityTag(), "超清");
    ASSERT_FALSE(prepareCurrent().error);
    // The setting is still 264 from the last row and 10001 offers 蓝光, so the prepare replaces the
    // title set by hand.
    EXPECT_EQ(source.qualityTag(), "蓝光");
}

TEST_F(StreamSource, AReplyForARoomLeftMeanwhileIsKeptForThatRoomOnly) {
    useSandbox();
    ASSERT_FALSE(prepare("10002").error);
    const QJsonObject second = *source.currentStreams();

    source.setAnchorRoomModel(rooms.emplace_back(room("10001")));
    source.removeCurrentCachedSteam(); // 10001 has none; streams in use are dropped
    Outcome o;
    // With no record for 10001 this goes to the service, which leaves time to switch rooms before
    // the reply.
    source.streamUrlForQualitytag(
        "高清",
        [&](const QString &url) {
            o = {true, false, std::nullopt, url};
        },
        [&](const ZVError &e) {
            o = {true, false, e, {}};
        });
    source.setAnchorRoomModel(rooms.emplace_back(room("10002"))); // the user moved on
    ASSERT_TRUE(wait(o));
    // The caller is still told that the request ended: success runs, with a null address instead
    // of an error.
    EXPECT_FALSE(o.error);
    EXPECT_TRUE(o.url.isNull()); // 10001's address is never handed to 10002
    // The late reply must not become the streams in use either. It is stored under the room that
    // asked.
    EXPECT_FALSE(source.currentStreams());
    EXPECT_TRUE(
        source.videoStreamsHash().value("10001").value("video").toObject().value("高清").toString().contains(
            "/stream/10001/"));

    // 10002 comes back from the cache with the same record as before.
    const Outcome back = prepareCurrent();
    EXPECT_TRUE(back.synchronous);
    EXPECT_EQ(source.currentStreams(), second);
}

// A tap asks again while an ask is still out: the newer ask's answer is the one that counts, and
// the older one, late and playable, is dropped unread when it comes.
TEST_F(StreamSource, AnAskSupersededByANewerOneChangesNothingWhenItsAnswerComes) {
    useScript();
    const QJsonObject playable{{"expire", 30}, {"video", QJsonObject{{"高清", "http://127.0.0.1:9/a.flv"}}}};
    script.setHandler([&](const zorvtest::TestHttpServer::Request &) {
        // The request being answered is already in the list, so a size of 1 marks the first ask.
        // Its 300 ms delay lets the second reply overtake it.
        const bool first = script.requests().size() == 1;
        const QJsonObject data = first ? playable : QJsonObject{{"expire", 30}}; // nothing to play
        return zorvtest::TestHttpServer::Response{
            .body = QJsonDocument(QJsonObject{{"error", 0}, {"data", data}}).toJson(),
            .delayMs = first ? 300 : 0};
    });
    // Counts finished network replies, because the superseded ask calls neither of its callbacks
    // and so can't be waited for through them.
    int finished = 0;
    QObject listening;
    QObject::connect(&ZVHTTPAPIManager::manager().networkAccessManager(), &QNetworkAccessManager::finished,
                     &listening, [&finished] { ++finished; });
    source.setAnchorRoomModel(rooms.emplace_back(room("10001")));
    int chosen = 0;
    QStringList failures;
    const auto ask = [&] {
        source.refetchStream([&](const QVPlayerDataManager::StreamChoice &) { ++chosen; },
                             [&](const ZVError &e) { failures << e.localizedDescription(); });
    };
    ask();
    // The first request has to reach the server before the second ask, or the script could give
    // them each other's replies.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.requests().size() == 1; }, 5000));
    ask();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, 5000));
    // The one failure belongs to the newer ask, whose reply had no video.
    EXPECT_EQ(failures, QStringList{"视频获取失败"});
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(source.currentStreams());
    EXPECT_TRUE(source.videoStreamsHash().isEmpty());
}

TEST_F(StreamSource, RepliesAreStoredByTheirLifetimeAndUnusableOnesAreErrors) {
    useScript();
    const QJsonObject video{{"高清", "http://127.0.0.1:9/a.flv"}};
    // The service gives minutes and the record keeps seconds as text: 30 gives 1800 and "0.5"
    // gives 30. 0.1 passes through a float, about 0.1000000015, and so ends as 6.000000089406967.
    // Text that is no number gives 0.
    struct Stored {
        QJsonValue expire;
        QString lifetime;
    } stored[] = {{30, "1800"}, {"0.5", "30"}, {0.1, "6.000000089406967"}, {"abc", "0"}};
    for (const Stored &c : stored) {
        answer({{"status", 0}, {"video", video}, {"q_list", QJsonArray{"高清"}}, {"expire", c.expire}});
        // The id holds a slash, a space and query characters. The decoded query below shows that
        // they reach the server intact.
        ASSERT_FALSE(prepare("room/1 ?&").error);
        EXPECT_EQ(source.currentStreams()->value("expire_time").toString(), c.lifetime);
        // Without this the next row could be answered from the cache.
        source.removeAllCachedStreams();
    }
    const QUrl sent(QString::fromUtf8(script.requests().last().target));
    EXPECT_EQ(script.requests().last().method, "GET");
    EXPECT_EQ(sent.path(), "/live/stream/playUrl");
    EXPECT_EQ(QUrlQuery(sent).queryItemValue("room_id", QUrl::FullyDecoded), "room/1 ?&");

    // A null value stands for a reply with no data key at all. The other rows put their object
    // under data.
    struct Unusable {
        const char *why;
        QJsonValue data;
    } unusable[] = {
        {"no data", QJsonValue()},
        {"no expire", QJsonObject{{"status", 0}, {"video", video}}},
        {"no video", QJsonObject{{"status", 0}, {"expire", 30}}},
        {"a local file",
         QJsonObject{{"status", 0}, {"expire", 30}, {"video", QJsonObject{{"高清", "file:///etc/passwd"}}}}},
        {"not an address", QJsonObject{{"status", 0}, {"expire", 30}, {"video", QJsonObject{{"高清", 7}}}}},
    };
    for (const Unusable &c : unusable) {
        script.answerAll({.body = QJsonDocument(c.data.isUndefined() || c.data.isNull()
                                                    ? QJsonObject{{"error", 0}, {"msg", ""}}
                                                    : QJsonObject{{"error", 0}, {"data", c.data}})
                                      .toJson()});
        const Outcome o = prepare("10001");
        ASSERT_TRUE(o.error) << c.why;
        // The code -1 is also used for a missing room. The domain tells the two apart: live_stream
        // here, localerror there.
        EXPECT_EQ(o.error->domain, "live_stream") << c.why;
        EXPECT_EQ(o.error->code, -1);
        EXPECT_EQ(o.error->localizedDescription(), "视频获取失败");
        EXPECT_FALSE(source.currentStreams()) << c.why;
        EXPECT_TRUE(source.videoStreamsHash().isEmpty()) << c.why;
    }

    // Only the stream protocols survive from a mixed list, and only titled qualities are offered.
    answer({{"status", 0},
            {"expire", 30},
            {"q_list", QJsonArray{"标清", "高清", "", " ", 7}},
            {"video", QJsonObject{{"标清", "rtmp://127.0.0.1/live/1"},
                                  {"高清", "file:///dev/video0"},
                                  {"", "http://127.0.0.1:9/a.flv"},
                                  {" ", "http://127.0.0.1:9/b.flv"},
                                  {"7", "http://127.0.0.1:9/c.flv"}}}});
    ASSERT_FALSE(prepare("10001").error);
    // 高清 goes because a file address is not a stream, the empty and blank titles are not offered,
    // and 7 is a number in the list, even though video has an address under "7".
    EXPECT_EQ(titles(source.sourceQualities()), QStringList{"标清"});
    EXPECT_TRUE(source.streamUrlForQualitytag("高清").isNull());
}

TEST_F(StreamSource, ARecordThatNeverLivesIsFetchedAgainAndAClockSetBackExpiresIt) {
    useScript();
    // Counts the requests and also numbers the addresses, so a url shows which reply it came from.
    int served = 0;
    script.setHandler([&](const zorvtest::TestHttpServer::Request &) {
        ++served;
        const QJsonObject data{
            {"status", 0},
            {"expire", served == 1 ? 0 : 30},
            {"video", QJsonObject{{"高清", QStringLiteral("http://127.0.0.1:9/%1.flv").arg(served)}}}};
        return zorvtest::TestHttpServer::Response{
            .body = QJsonDocument(QJsonObject{{"error", 0}, {"data", data}}).toJson()};
    });
    ASSERT_FALSE(prepare("10001").error);
    EXPECT_EQ(source.qualityTag(), "高清");
    // The prepare succeeds, but a lifetime of 0 has run out at age 0: a record is valid only while
    // its age is below its lifetime.
    EXPECT_FALSE(QVPlayerDataManager::isStreamUrlsValid(*source.currentStreams()));
    const Outcome second = address("高清");
    EXPECT_FALSE(second.synchronous);
    EXPECT_EQ(second.url, "http://127.0.0.1:9/2.flv");
    EXPECT_EQ(served, 2);

    EXPECT_TRUE(address("高清").synchronous);
    // The record's stamp now lies 60 s in the future. Such a record counts as expired, otherwise
    // it would live longer than its lifetime.
    clock.setWall(clock.wallSeconds() - 60); // the user turned the clock back
    EXPECT_FALSE(QVPlayerDataManager::isStreamUrlsValid(*source.currentStreams()));
    EXPECT_FALSE(address("高清").synchronous);
    EXPECT_EQ(served, 3);
}

TEST_F(StreamSource, AnEnvelopeErrorReachesTheCallerUnchanged) {
    useScript();
    script.answerAll({.body = R"({"error":100001,"msg":"缺少参数","show":false})"});
    const Outcome o = prepare("10001");
    ASSERT_TRUE(o.error);
    // The service's own code and message come through, not the general -1 used for unusable data.
    EXPECT_EQ(o.error->code, 100001);
    EXPECT_EQ(o.error->localizedDescription(), "缺少参数");
    EXPECT_FALSE(source.currentStreams());
}
