// The stand-in service's test controls: faults set over HTTP and the request log, over real
// loopback sockets.
#include "Fetch.h"

#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxServer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using sandboxtest::fetch;
using sandboxtest::Fetched;
using sandboxtest::post;

namespace {

// What the client can observe, rather than the kind of fault: "delay" and "slow" are two kinds
// that both show as Late, a normal answer that comes after its time.
enum class Seen { Envelope, Status, Garbage, Nothing, Late };

// One row of the table below. `path` and `url` differ where the fault is set on a prefix, or where
// the request carries a query.
struct FaultCase {
    const char *name;
    const char *path; // the route it is set on
    const char *url;  // what the test asks for
    // Lacks "path" and "count", which the loop adds to its own copy.
    QJsonObject fault;
    Seen seen;
};

// The -1 makes a body without an "error" number count as not normal.
bool isNormalAnswer(const Fetched &f) {
    return f.answered && f.status == 200 && f.json().value("error").toInt(-1) == 0;
}

} // namespace

// Each row gets a fresh server, so no fault or log entry carries over from the row before. The
// fault is set for two requests, seen twice, and must be gone at the third.
TEST(SandboxFaults, EachKindHitsItsCountOfRequestsThenTheRouteAnswersAgain) {
    const FaultCase cases[] = {
        {"envelope",
         "/debug/echo",
         "/debug/echo",
         {{"kind", "envelope"}, {"code", 120007}, {"message", "房间太火爆"}},
         Seen::Envelope},
        {"status", "/debug/echo", "/debug/echo", {{"kind", "status"}, {"status", 503}}, Seen::Status},
        {"garbage", "/debug/echo", "/debug/echo", {{"kind", "garbage"}}, Seen::Garbage},
        {"no answer", "/debug/echo", "/debug/echo", {{"kind", "no-answer"}}, Seen::Nothing},
        {"delay", "/debug/echo", "/debug/echo", {{"kind", "delay"}, {"ms", 400}}, Seen::Late},
        {"slow",
         "/debug/echo",
         "/debug/echo",
         {{"kind", "slow"}, {"ms", 400}, {"bytesPerSecond", 4096}},
         Seen::Late},
        // The stream-address route goes through the same dispatcher.
        {"stream address",
         "/live/stream/playUrl",
         "/live/stream/playUrl?room_id=10001",
         {{"kind", "status"}, {"status", 502}},
         Seen::Status},
        {"prefix", "/debug/*", "/debug/echo", {{"kind", "garbage"}}, Seen::Garbage},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        SandboxServer server;
        ASSERT_TRUE(server.start());
        QJsonObject fault = c.fault;
        fault.insert("path", QString::fromLatin1(c.path));
        fault.insert("count", 2);
        const Fetched set = post(server.baseUrl() + "/sandbox/fault", fault);
        // Fatal, because the checks below mean nothing if the fault was not taken.
        ASSERT_EQ(set.json().value("error").toInt(-1), 0) << set.body.constData();
        EXPECT_EQ(set.json().value("data").toObject().value("faults").toArray().size(), 1);

        const QString url = server.baseUrl() + QString::fromLatin1(c.url);
        for (int i = 0; i < 2; ++i) {
            // The no-answer rows always use up their whole wait, so it is kept to 400 ms. The
            // others get 5000 ms, well above the 400 ms that the late rows hold back.
            const Fetched f = fetch(url, "GET", {}, c.seen == Seen::Nothing ? 400 : 5000);
            switch (c.seen) {
            case Seen::Envelope:
                EXPECT_EQ(f.status, 200);
                EXPECT_EQ(f.json().value("error").toInt(), 120007);
                EXPECT_EQ(f.json().value("msg").toString(), QStringLiteral("房间太火爆"));
                break;
            case Seen::Status:
                // Read from the row, so 503 and 502 share this branch.
                EXPECT_EQ(f.status, fault.value("status").toInt());
                break;
            case Seen::Garbage: {
                EXPECT_EQ(f.status, 200);
                QJsonParseError error{};
                QJsonDocument::fromJson(f.body, &error);
                // The status is 200 and the body is still not JSON, so a client has to notice the
                // parse failure by itself.
                EXPECT_NE(error.error, QJsonParseError::NoError);
                break;
            }
            case Seen::Nothing:
                EXPECT_FALSE(f.answered);
                break;
            case Seen::Late:
                EXPECT_TRUE(isNormalAnswer(f));
                // Must match the "ms" of both late rows; change them together.
                EXPECT_GE(f.elapsed_ms, 400);
                break;
            }
        }
        if (c.seen == Seen::Nothing) { // held, not dropped: the log shows them unanswered
            for (const auto &e : server.requestLog().entries("/debug/echo"))
                EXPECT_EQ(e.status, 0);
        }
        // The third request, one past the count of 2.
        const Fetched after = fetch(url);
        EXPECT_EQ(after.status, 200);
        EXPECT_FALSE(after.body.startsWith('\0'));
        // A used-up fault leaves the list; it does not stay there with a count of 0.
        const Fetched listed = fetch(server.baseUrl() + "/sandbox/fault");
        EXPECT_TRUE(listed.json().value("data").toObject().value("faults").toArray().isEmpty());
    }
}

TEST(SandboxFaults, ClearingEndsEveryFaultAndBadFaultsAreRefused) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QString base = server.baseUrl();
    // Each text holds a method and a path, split at the space below, so both ways of clearing run
    // the same checks.
    for (const QByteArray clear : {"POST /sandbox/fault/clear", "DELETE /sandbox/fault"}) {
        SCOPED_TRACE(clear.constData());
        post(base + "/sandbox/fault",
             {{"path", "/debug/echo"}, {"kind", "status"}, {"status", 500}, {"count", 50}});
        // Uses one of the 50 counted requests, so if the route answers normally afterwards, it is
        // the clearing that ended the fault and not its count.
        EXPECT_EQ(fetch(base + "/debug/echo").status, 500);
        const QList<QByteArray> parts = clear.split(' ');
        const Fetched cleared = fetch(base + QString::fromLatin1(parts[1]), parts[0]);
        EXPECT_EQ(cleared.json().value("data").toObject().value("faults"), QJsonArray());
        EXPECT_TRUE(isNormalAnswer(fetch(base + "/debug/echo")));
    }

    // In process, the same table.
    server.http().faults().add(
        {"/debug/echo", SandboxFaults::Kind::Envelope, 110010, "登录已失效", 500, 0, 1});
    // This one request uses up the fault added in process, which is why the table is empty on the
    // next line.
    EXPECT_EQ(fetch(base + "/debug/echo").json().value("error").toInt(), 110010);
    EXPECT_TRUE(server.http().faults().active().isEmpty());

    // Refused are a path without its leading slash, an unknown kind, a status of 42, an envelope
    // code of 0 (which would mean success), a negative delay, a slow fault with a missing or zero
    // rate, and a count of 0.
    const QJsonObject bad[] = {
        {{"path", "api/hotwar"}, {"kind", "status"}},
        {{"path", "/debug/echo"}, {"kind", "explode"}},
        {{"path", "/debug/echo"}, {"kind", "status"}, {"status", 42}},
        {{"path", "/debug/echo"}, {"kind", "envelope"}, {"code", 0}},
        {{"path", "/debug/echo"}, {"kind", "delay"}, {"ms", -5}},
        {{"path", "/debug/echo"}, {"kind", "slow"}, {"ms", 100}},
        {{"path", "/debug/echo"}, {"kind", "slow"}, {"bytesPerSecond", 0}},
        {{"path", "/debug/echo"}, {"kind", "garbage"}, {"count", 0}},
    };
    for (const QJsonObject &b : bad) {
        const Fetched f = post(base + "/sandbox/fault", b);
        EXPECT_EQ(f.status, 400) << QJsonDocument(b).toJson().constData();
        // The default is 0 here, not -1: a refusal without an "error" number has to fail this
        // check.
        EXPECT_NE(f.json().value("error").toInt(0), 0);
    }
    // A refusal must leave nothing half set in the table.
    EXPECT_TRUE(server.http().faults().active().isEmpty());
    // A fault never touches the controls themselves.
    post(base + "/sandbox/fault", {{"path", "/sandbox/*"}, {"kind", "status"}, {"status", 500}});
    EXPECT_EQ(fetch(base + "/sandbox/requests").status, 200);
}

// Reads the log both ways, directly from the server object and through its HTTP routes.
TEST(SandboxRequestLog, RecordsPathMethodParametersHeadersAndTheAnswer) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    SandboxRequestLog &log = server.requestLog();
    // Sends one parameter in the query and one in the JSON body. Both must land in the same
    // `params`, each with its type: "10001" as text, 3 as a number.
    const Fetched f = fetch(server.baseUrl() + "/debug/echo?room_id=10001", "POST", R"({"count":3})");
    ASSERT_TRUE(isNormalAnswer(f));
    // Makes sure there is an entry before first() is called, which must not be done on an empty
    // list.
    ASSERT_TRUE(log.waitFor("/debug/echo"));
    const SandboxRequestLog::Entry e = log.entries("/debug/echo").first();
    EXPECT_EQ(e.method, "POST");
    EXPECT_EQ(e.params.value("room_id").toString(), "10001");
    EXPECT_EQ(e.params.value("count").toInt(), 3);
    // Header names are looked up in lower case.
    EXPECT_EQ(e.headers.value("content-type"), "application/json");
    EXPECT_EQ(e.status, 200);
    EXPECT_GE(e.elapsed_ms, 0);

    // Over HTTP, filtered by path; reading the log is not logged; clearing empties it.
    fetch(server.baseUrl() + "/api/hotwar");
    fetch(server.baseUrl() + "/api/hotwar");
    const QJsonArray hot = fetch(server.baseUrl() + "/sandbox/requests?path=/api/hotwar")
                               .json()
                               .value("data")
                               .toObject()
                               .value("requests")
                               .toArray();
    // The earlier /debug/echo request is in the log too, so a count of exactly 2 shows that the
    // filter works. Fatal, as the lines below index into the array.
    ASSERT_EQ(hot.size(), 2);
    EXPECT_EQ(hot[0].toObject().value("method").toString(), "GET");
    EXPECT_EQ(hot[0].toObject().value("status").toInt(), 200);
    EXPECT_TRUE(hot[0].toObject().value("headers").toObject().contains("host"));
    EXPECT_EQ(log.count("/sandbox/requests"), 0);
    EXPECT_EQ(fetch(server.baseUrl() + "/sandbox/requests", "DELETE").status, 200);
    EXPECT_EQ(log.count(QString()), 0);
    // Puts an entry back after the DELETE, so the second way of clearing has something to remove.
    fetch(server.baseUrl() + "/api/hotwar");
    post(server.baseUrl() + "/sandbox/requests/clear", {});
    EXPECT_EQ(log.count("/api/hotwar"), 0);

    // The wait gives up when nothing comes.
    EXPECT_FALSE(log.waitFor("/never", 1, 50));
}

// Works on a bare log with no server, recording and answering by hand.
TEST(SandboxRequestLog, KeepsTheNewestEntriesOnly) {
    SandboxRequestLog log;
    SandboxRequest rq;
    rq.method = "GET";
    // Five more than fit: /n/0 to /n/4 are pushed out, and /n/5 becomes the oldest one kept.
    for (size_t i = 0; i < SandboxRequestLog::kMaxEntries + 5; ++i) {
        rq.path = QStringLiteral("/n/%1").arg(i);
        log.record(rq);
    }
    const auto all = log.entries();
    ASSERT_EQ(size_t(all.size()), SandboxRequestLog::kMaxEntries);
    EXPECT_EQ(all.first().path, "/n/5");
    // An answer can come after its entry was pushed out. It must be ignored and not land on
    // another entry.
    log.answered(1, 200, 3); // long gone: nothing to update
    log.answered(all.last().seq, 204, 3);
    // Asks the log again, because `all` is a copy taken before the answer was recorded.
    EXPECT_EQ(log.entries().last().status, 204);
}
