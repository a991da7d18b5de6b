/*
 * Drives the HTTP manager over real local connections and checks what goes out and which block
 * comes back. Most tests call the debug paths, which echo the request or return a chosen reply;
 * tests about raw bytes or a broken peer start their own server and point the manager at it. The
 * manager and the logged-in user are shared by the process, so a changed base URL, time limit or
 * login affects every later call in the same test. Blocks run asynchronously, so a test waits for
 * the outcome before it reads the counts.
 */
#include "NetTestSupport.h"
#include "NetworkWait.h"

#include "app/GlobalAppService.h"
#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVJSONMapper.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>

using namespace nettest;

namespace {
// Has the nested shape the mapper expects, with the user and the token each in an object of its
// own; an empty tokenId gives a user without a usable token.
std::shared_ptr<UserAllItem> loggedInRecord(const QString &userId, const QString &tokenId) {
    return ZVJSONMapper::modelWithJSON<UserAllItem>(QJsonObject{
        {"user", QJsonObject{{"id", userId}, {"nick_name", "n"}}}, {"token", QJsonObject{{"id", tokenId}}}});
}

QString envelopeText(const QJsonObject &envelope) {
    return QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

class HTTPAPIManager : public SandboxTest {};
} // namespace

TEST_F(HTTPAPIManager, HeadersFollowTheLoginStateOfTheMomentEachRequestIsSent) {
    // The identity headers go out with or without a login; the session ones only with a stored
    // user.
    const QStringList identity = {"dev_id", "x-zorv-dev", "x-zorv-v"};
    const QStringList session = {"token", "x-zorv-token", "acc_id"};

    auto outcome = send("/debug/echo", ZVRequestMethodGET);
    QJsonObject headers = echoed(*outcome).value("headers").toObject();
    const QString deviceId = GlobalAppService::manager().deviceIdentifier();
    // A missing header reads as an empty text, so with an empty id the comparisons below would
    // pass even if nothing was sent.
    ASSERT_FALSE(deviceId.isEmpty());
    EXPECT_EQ(headers.value("dev_id").toString(), deviceId);
    EXPECT_EQ(headers.value("x-zorv-dev").toString(), deviceId);
    EXPECT_EQ(headers.value("x-zorv-v").toString(), GlobalAppService::manager().versionBuild());
    for (const QString &h : session)
        EXPECT_FALSE(headers.contains(h)) << h.toStdString();

    UserViewModel::sharedInstance().setCurUserAll(loggedInRecord("10086", "tok-1"));
    for (qint64 method : {ZVRequestMethodGET, ZVRequestMethodPOST}) {
        headers = echoed(*send("/debug/echo", method)).value("headers").toObject();
        EXPECT_EQ(headers.value("token").toString(), "tok-1");
        EXPECT_EQ(headers.value("x-zorv-token").toString(), "tok-1");
        EXPECT_EQ(headers.value("acc_id").toString(), "10086");
    }

    // A stored user whose token id is empty sends no token, but still its id.
    UserViewModel::sharedInstance().setCurUserAll(loggedInRecord("10086", ""));
    headers = echoed(*send("/debug/echo", ZVRequestMethodGET)).value("headers").toObject();
    EXPECT_FALSE(headers.contains("token"));
    EXPECT_EQ(headers.value("acc_id").toString(), "10086");

    // The last record had no token, so a full login comes first; otherwise the missing token
    // headers after logout would prove nothing.
    UserViewModel::sharedInstance().setCurUserAll(loggedInRecord("10086", "tok-1"));
    UserViewModel::sharedInstance().setCurUserAll(nullptr); // logout
    for (qint64 method : {ZVRequestMethodGET, ZVRequestMethodPOST}) {
        headers = echoed(*send("/debug/echo", method)).value("headers").toObject();
        for (const QString &h : session)
            EXPECT_FALSE(headers.contains(h)) << h.toStdString();
        for (const QString &h : identity)
            EXPECT_TRUE(headers.contains(h)) << h.toStdString();
    }
}

TEST_F(HTTPAPIManager, EncodesParametersByMethod) {
    // Holds characters that break a query string when sent raw: & and = would split it, + may be
    // read as a space, and % starts an escape.
    const QString tricky = QStringLiteral("a&b=c+d e/中文%");
    auto post = send("/debug/echo", ZVRequestMethodPOST, {{"q", tricky}, {"n", 7}});
    QJsonObject e = echoed(*post);
    EXPECT_EQ(e.value("method").toString(), "POST");
    const QJsonObject body = QJsonDocument::fromJson(e.value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.value("q").toString(), tricky);
    // A JSON body keeps 7 a number, while the query string below turns offset 0 into the text "0".
    EXPECT_EQ(body.value("n").toInteger(), 7);
    EXPECT_EQ(e.value("headers").toObject().value("content-type").toString(), "application/json");

    // A GET after a POST still carries its parameters in the query string.
    auto get = send("/debug/echo", ZVRequestMethodGET, {{"q", tricky}, {"offset", 0}});
    e = echoed(*get);
    EXPECT_EQ(e.value("method").toString(), "GET");
    EXPECT_EQ(e.value("query").toObject().value("q").toString(), tricky);
    EXPECT_EQ(e.value("query").toObject().value("offset").toString(), "0");
    EXPECT_TRUE(e.value("body").toString().isEmpty());

    // DELETE follows GET here: its parameters travel in the query string, not in a body.
    auto del = send("/debug/echo", ZVRequestMethodDELETE, {{"id", "5"}});
    EXPECT_EQ(echoed(*del).value("method").toString(), "DELETE");
    EXPECT_EQ(echoed(*del).value("query").toObject().value("id").toString(), "5");

    // A POST without parameters sends no body.
    auto empty = send("/debug/echo", ZVRequestMethodPOST);
    EXPECT_TRUE(echoed(*empty).value("body").toString().isEmpty());
    EXPECT_EQ(empty->successes, 1);
}

TEST_F(HTTPAPIManager, ExactlyOneBlockRunsOnceOnTheMainThreadForEveryOutcome) {
    struct Row {
        const char *name;
        QString path;
        QVariantMap params;
        bool success;
        qint64 code;
    };
    const QJsonObject ok{{"error", 0}, {"msg", "fine"}, {"show", true}, {"data", QJsonObject{{"a", 1}}}};
    const QJsonObject noError{{"msg", "where is error"}, {"data", 1}};
    const QJsonObject failing{{"error", 5}, {"msg", "nope"}};
    const QJsonObject textError{{"error", "oops"}, {"data", 1}};
    // The code is text with spaces around it; it still reads as 0 and so counts as success.
    const QJsonObject numericTextError{{"error", " 0 "}, {"data", 1}};
    // An HTTP status of 500 fails the call even though its envelope says 0, so a good body can't
    // rescue a bad status. A 200 or 204 with an empty body fails as undecodable, because success
    // needs an envelope to read. A missing or unreadable error field is a failure too, not a
    // silent 0.
    const std::vector<Row> rows = {
        {"envelope 0", "/debug/reply", {{"envelope", envelopeText(ok)}}, true, 0},
        {"numeric text 0", "/debug/reply", {{"envelope", envelopeText(numericTextError)}}, true, 0},
        {"no error key", "/debug/reply", {{"envelope", envelopeText(noError)}}, false, ZVAPIErrorCodeMissing},
        {"non-numeric error",
         "/debug/reply",
         {{"envelope", envelopeText(textError)}},
         false,
         ZVAPIErrorCodeMissing},
        {"failure code", "/debug/reply", {{"envelope", envelopeText(failing)}}, false, 5},
        {"status 500",
         "/debug/reply",
         {{"status", 500}, {"envelope", envelopeText(ok)}},
         false,
         ZVHTTPAPIManager::TransportErrorBadStatus},
        {"status 200 not JSON",
         "/debug/reply",
         {{"raw", "<html>hello</html>"}},
         false,
         ZVHTTPAPIManager::TransportErrorCannotDecode},
        {"status 200 empty body",
         "/debug/reply",
         {{"raw", ""}},
         false,
         ZVHTTPAPIManager::TransportErrorCannotDecode},
        {"status 204",
         "/debug/reply",
         {{"status", 204}, {"raw", ""}},
         false,
         ZVHTTPAPIManager::TransportErrorCannotDecode},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto o = send(row.path, ZVRequestMethodGET, row.params);
        // Counts both blocks together, so a call that ran success and then failure would show as
        // 2.
        EXPECT_EQ(o->calls(), 1);
        EXPECT_FALSE(o->offMainThread);
        EXPECT_EQ(o->successes, row.success ? 1 : 0);
        if (!row.success) {
            EXPECT_EQ(o->error.code, row.code);
            // Zero is the envelope's success code, so a failure must never carry it.
            EXPECT_NE(o->error.code, 0);
        }
    }
    // Transport failures never toast (they carry no "show").
    EXPECT_FALSE(reactions().join(',').contains("<html>"));
}

TEST_F(HTTPAPIManager, TransportFailuresReachTheFailureBlockWithNonZeroCodes) {
    // Time-out: the stand-in holds the reply.
    ZVHTTPAPIManager::manager().setTimeoutMs(300);
    auto timedOut = send("/debug/slow", ZVRequestMethodGET);
    EXPECT_EQ(timedOut->failures, 1);
    EXPECT_EQ(timedOut->successes, 0);
    EXPECT_EQ(timedOut->error.code, ZVHTTPAPIManager::TransportErrorTimedOut);
    // Put back before the next calls; at 300 ms the 600 ms reply further down would time out.
    ZVHTTPAPIManager::manager().setTimeoutMs(30000);

    // A call's own limit on silence ends it long before the common one; the next call, without
    // one, waits as long as the common limit allows.
    {
        ZVAPISuccessBlock success;
        ZVAPIFailureBlock failure;
        auto silent = blocksFor(&success, &failure);
        QElapsedTimer since;
        since.start();
        auto request = ZVAPIRequest::create(std::nullopt, QStringLiteral("/debug/slow"), ZVRequestMethodGET);
        // This limit belongs to the request, not to the manager, whose common limit stays at 30000
        // ms.
        request->setSilenceLimitMs(300);
        request->sendRequestSuccess(success, failure);
        settle(*silent);
        EXPECT_EQ(silent->failures, 1);
        EXPECT_EQ(silent->error.code, ZVHTTPAPIManager::TransportErrorTimedOut);
        // Far below the common 30 s, so only the request's own 300 ms can have ended the call. The
        // slack leaves room for a slow machine.
        EXPECT_LT(since.elapsed(), 5000);
        // A reply after 600 ms outlasts the 300 ms limit, so this would fail if the limit leaked
        // into later calls.
        auto patient = send("/debug/slow", ZVRequestMethodGET, {{"ms", 600}});
        EXPECT_EQ(patient->successes, 1);
    }

    // The peer hangs up without answering.
    zorvtest::TestHttpServer hangUp;
    ASSERT_TRUE(hangUp.start());
    hangUp.answerAll({.hangUp = true});
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(hangUp.baseUrl()));
    auto dropped = send("/api/home", ZVRequestMethodPOST, {{"a", 1}});
    EXPECT_EQ(dropped->failures, 1);
    EXPECT_EQ(dropped->successes, 0);
    // For a hang-up the test asks only for a non-zero code, not for a particular one.
    EXPECT_NE(dropped->error.code, 0);

    // Nothing listens.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QUrl closedBase(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
    // The closed port is known to have been free a moment ago, so the connection is refused at
    // once and doesn't run into the time limit.
    probe.close();
    ZVHTTPAPIManager::manager().setBaseURLForTesting(closedBase);
    auto refused = send("/api/home", ZVRequestMethodGET);
    EXPECT_EQ(refused->failures, 1);
    EXPECT_EQ(refused->successes, 0);
    EXPECT_EQ(refused->error.code, ZVHTTPAPIManager::TransportErrorCannotConnect);
    EXPECT_EQ(refused->error.domain, ZVHTTPAPIManager::kTransportErrorDomain);
    // Covers every failure above: transport errors reach the failure block but cause no toast and
    // no logout.
    EXPECT_TRUE(reactions().isEmpty());
}

TEST_F(HTTPAPIManager, UnknownMethodCodeSendsNothingAndCallsNoBlock) {
    ZVAPISuccessBlock success;
    ZVAPIFailureBlock failure;
    auto outcome = blocksFor(&success, &failure);
    // 7 is not a known method code, so no operation is created and the returned handle is null.
    const ZVRequestOperation op =
        ZVHTTPAPIManager::manager().sendRequestWithPath("/debug/echo", 7, {}, success, failure);
    EXPECT_TRUE(op.isNull());
    // Without this wait, a count of 0 could just mean that a late reply had not come in yet.
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(outcome->calls(), 0);
}

TEST_F(HTTPAPIManager, NullsAreDroppedAtAnyDepthButStayInLists) {
    // Nulls go from objects at every level, but a list keeps its null elements, since dropping one
    // would shift the others. Objects inside a list are still cleaned: {"d":null,"e":2} becomes
    // {"e":2} and stays at index 2.
    const QByteArray body = R"({"error":0,"x":null,"data":{"a":{"b":null,"c":[null,1,{"d":null,"e":2}]}}})";
    auto o = send("/debug/reply", ZVRequestMethodGET, {{"envelope", QString::fromUtf8(body)}});
    ASSERT_EQ(o->successes, 1);
    const QJsonObject d = o->result->dictionary();
    EXPECT_FALSE(d.contains("x"));
    const QJsonObject a = d.value("data").toObject().value("a").toObject();
    EXPECT_FALSE(a.contains("b"));
    const QJsonArray c = a.value("c").toArray();
    ASSERT_EQ(c.size(), 3);
    EXPECT_TRUE(c.at(0).isNull());
    EXPECT_EQ(c.at(2).toObject(), (QJsonObject{{"e", 2}}));
}

TEST_F(HTTPAPIManager, ErrorReactionRunsBeforeTheFailureBlock) {
    const QJsonObject env{{"error", 110010}, {"msg", "请重新登录"}, {"show", true}};
    ZVAPISuccessBlock success;
    ZVAPIFailureBlock failure;
    auto outcome = blocksFor(&success, &failure);
    QStringList seenAtFailure;
    ZVHTTPAPIManager::manager().sendRequestWithPath("/debug/reply", ZVRequestMethodPOST,
                                                    {{"envelope", envelopeText(env)}}, success,
                                                    [&, failure](const ZVError &e) {
                                                        // Takes the snapshot on entry, so it holds just what
                                                        // happened before the failure block ran.
                                                        seenAtFailure = reactions();
                                                        // The outcome counts a call only through the block
                                                        // it made, so the wrapper must pass the error on or
                                                        // the wait below would see no result.
                                                        failure(e);
                                                    });
    settle(*outcome);
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(seenAtFailure, (QStringList{"toast:请重新登录", "logout"}));
}

TEST_F(HTTPAPIManager, MultipartSendsFieldsAndTheFilePart) {
    // A server of its own keeps the raw request, so the part headers inside the body can be
    // checked.
    zorvtest::TestHttpServer recorder;
    ASSERT_TRUE(recorder.start());
    recorder.answerAll({.body = R"({"error":0,"data":{}})"});
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(recorder.baseUrl()));
    UserViewModel::sharedInstance().setCurUserAll(loggedInRecord("7", "tok-7"));

    ZVAPISuccessBlock success;
    ZVAPIFailureBlock failure;
    auto outcome = blocksFor(&success, &failure);
    ZVHTTPAPIManager::manager().postFormDataWithPath(
        "/passport/user/updateUserProfile", {{"nick_name", "小明"}},
        [](ZVMultipartFormData &form) {
            // The first two bytes are not valid UTF-8, so the part has to be handled as bytes, not
            // text.
            form.appendPartWithFileData(QByteArray("\xff\xd8jpeg"), "avatar", "avatar.jpg", "image/jpeg");
        },
        success, failure);
    settle(*outcome);
    EXPECT_EQ(outcome->successes, 1);
    ASSERT_EQ(recorder.requests().size(), 1);
    const auto &req = recorder.requests().first();
    EXPECT_EQ(req.method, "POST");
    // The session headers go with form uploads as they do with ordinary calls.
    EXPECT_EQ(req.header("token"), "tok-7");
    // Only the start is compared, because the boundary follows the type.
    EXPECT_TRUE(req.header("content-type").startsWith("multipart/form-data"));
    EXPECT_TRUE(req.body.contains("name=\"nick_name\""));
    EXPECT_TRUE(req.body.contains("小明"));
    EXPECT_TRUE(req.body.contains("name=\"avatar\"; filename=\"avatar.jpg\""));
    EXPECT_TRUE(req.body.contains("image/jpeg"));
}

TEST_F(HTTPAPIManager, IdsGoIntoPathsAsOneSegment) {
    EXPECT_EQ(ZVHTTPAPIManager::pathWithSegment("/api/category", "50"), "/api/category/50");
    zorvtest::TestHttpServer recorder;
    ASSERT_TRUE(recorder.start());
    recorder.answerAll({.body = R"({"error":0})"});
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(recorder.baseUrl()));
    // Each id would change the request if put in raw: by climbing to another path, by adding a
    // query or fragment, or through an escape it already contains. Three dots are an ordinary name
    // and must pass unchanged.
    for (const QString &id : {QStringLiteral("../../passport/user/login"), QStringLiteral("7?token=x#frag"),
                              QStringLiteral("a b/c%2F"), QStringLiteral("...")}) {
        SCOPED_TRACE(id.toStdString());
        // Leaves only this id's request in the list, so the size of 1 and first() refer to it.
        recorder.clearRequests();
        send(ZVHTTPAPIManager::pathWithSegment("/api/game", id), ZVRequestMethodGET);
        ASSERT_EQ(recorder.requests().size(), 1);
        const QByteArray target = recorder.requests().first().target;
        EXPECT_TRUE(target.startsWith("/api/game/")) << target.constData();
        // "/api/game/" is 10 characters long, so the rest is the id, and a raw slash in it would
        // mean a second segment.
        EXPECT_FALSE(target.mid(10).contains('/')) << target.constData();
        EXPECT_FALSE(target.contains('?')) << target.constData();
        // Decoding once must give the id back, so the %2F already in "a b/c%2F" has to travel as
        // %252F.
        EXPECT_EQ(QUrl::fromPercentEncoding(target.mid(10)), id);
    }
    // A dots-only id has no path; sending it fails cleanly and sends nothing.
    EXPECT_TRUE(ZVHTTPAPIManager::pathWithSegment("/api/game", "..").isNull());
    recorder.clearRequests();
    auto refused = send(ZVHTTPAPIManager::pathWithSegment("/api/game", ".."), ZVRequestMethodGET);
    EXPECT_EQ(refused->failures, 1);
    EXPECT_EQ(refused->successes, 0);
    // The null path is turned down before anything is sent, yet the caller still hears of it
    // through the failure block.
    EXPECT_EQ(refused->error.code, ZVHTTPAPIManager::TransportErrorBadURL);
    EXPECT_TRUE(recorder.requests().isEmpty());
}
