// The home and hot-list view models against the stand-in service over loopback, and the
// stand-in's own contract for both lists.
#include "NetworkWait.h"
#include "tests/net/NetTestSupport.h"
#include "tests/sandbox/Fetch.h"

#include "app/net/ZVResponseCache.h"
#include "discovery/HomeViewModel.h"
#include "discovery/HotLivingViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"

#include <QJsonArray>
#include <QSet>

using namespace nettest;

namespace {

// Checks how the home and hot-list view models page, cache, merge rows, survive failures and
// throttle refreshes, and what the raw list replies look like. The fixture reopens the shared
// reply cache and can queue a fault on the hot-list path before a request goes out. A Calls object
// collects what completions report, so a test first waits for the reply and then looks at rows,
// offset and request log. The raw-reply tests leave out the view models and post with the device
// headers below. The throttle test needs no server and moves wall time by hand.
const sandboxtest::Headers kDevice{{"dev_id", "d1"}, {"X-ZORV-DEV", "d1"}, {"X-ZORV-V", "i-1.0.0-1"}};

// Every call of one completion, with its error.
struct Calls {
    // One entry per completion call, in call order, with nullopt for success; the size therefore
    // counts calls.
    QList<std::optional<ZVError>> errors;
    // The callback points back at this object, so the object has to stay alive and in place until
    // the reply is in.
    ZVPageViewModel::Completion completion() {
        return [this](const std::optional<ZVError> &e) { errors.append(e); };
    }
    // The count is a total since the object was made, not the number still to come: the second
    // load on one object waits with 2.
    void wait(int count = 1) {
        // A timeout after ten seconds records a failure but lets the test go on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return errors.size() >= count; }, 10000));
        // The event loop runs a little longer so that a surplus completion can arrive and upset an
        // exact size check.
        QTest::qWait(20);
    }
};

class DiscoveryLists : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Tests that must start without a cached answer also call removeAllObjects.
        ZVResponseCache::reopenForTesting();
    }
    // Has to run before the request it is meant to hit. Code and message are filled in whatever
    // the kind.
    void fault(SandboxFaults::Kind kind, int delayMs = 0) {
        SandboxFaults::Fault f;
        f.path = QStringLiteral("/api/hotwar");
        f.kind = kind;
        f.code = 120007;
        f.message = QStringLiteral("房间太火爆");
        f.delay_ms = delayMs;
        server.http().faults().add(f);
    }
    // Loads pages until the list reports no more.
    void loadAll(HotLivingViewModel &vm) {
        Calls calls;
        vm.loadMoreDataWith(calls.completion());
        calls.wait();
        while (vm.isHaveMoreData()) {
            // Since wait takes a total, each round asks for one more than is already held: with 1
            // entry, wait(2).
            const int before = int(calls.errors.size());
            vm.loadMoreDataWith(calls.completion());
            calls.wait(before + 1);
            // A failed load leaves the offset where it was, so without this stop the loop could
            // ask for the same page again and again. The assertion leaves only this helper, not
            // the calling test.
            ASSERT_FALSE(calls.errors.last().has_value());
        }
    }
    // Empty while no item is held, as after reset; otherwise one id per row in list order, so an
    // index here is a row index.
    static QStringList jumpIds(const HotLivingViewModel &vm) {
        QStringList ids;
        if (vm.item())
            for (const auto &row : vm.item()->data())
                ids << row->jump_id();
        return ids;
    }
};

} // namespace

TEST_F(DiscoveryLists, TheStandInRefusesMalformedListRequestsWithAnEnvelopeError) {
    const QString hot = server.baseUrl() + "/api/hotwar";
    // Each case departs from a valid request in one point only, be it method, headers or offset,
    // so a wrong acceptance names its cause.
    const struct {
        const char *name;
        QByteArray method;
        QByteArray body;
        sandboxtest::Headers headers;
    } cases[] = {
        {"get", "GET", R"({"offset":0})", kDevice},
        {"no device", "POST", R"({"offset":0})", {}},
        {"offset as text", "POST", R"({"offset":"0"})", kDevice},
        {"no offset", "POST", "{}", kDevice},
        {"negative offset", "POST", R"({"offset":-20})", kDevice},
        {"fractional offset", "POST", R"({"offset":2.5})", kDevice},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = sandboxtest::fetch(hot, c.method, c.body, 5000, c.headers);
        // A refusal still has HTTP status 200; only the error field in the body tells it from a
        // success.
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.json().value("error").toInt(0), 0);
    }
    EXPECT_NE(sandboxtest::fetch(server.baseUrl() + "/api/home").json().value("error").toInt(0), 0);
}

TEST_F(DiscoveryLists, TheStandInPagesTwoHundredTaggedRoomsAndRepeatsOneOnTheSecondPage) {
    QSet<QString> seen;
    QStringList firstPage;
    qint64 offset = 0;
    int pages = 0, tagged = 0, repeats = 0;
    do {
        const QJsonObject env =
            sandboxtest::post(server.baseUrl() + "/api/hotwar", {{"offset", offset}}, kDevice).json();
        // A reply without an error field reads as -1 and stops the test instead of passing for a
        // success.
        ASSERT_EQ(env.value("error").toInt(-1), 0);
        const QJsonArray rooms = env.value("data").toObject().value("data").toArray();
        // Only the second page has 21 rows, one of them from the first page: 9 * 20 + 21 = 201
        // rows for 200 distinct rooms.
        EXPECT_EQ(rooms.size(), pages == 1 ? 21 : 20);
        for (const QJsonValue &v : rooms) {
            const QJsonObject room = v.toObject();
            // The default tells a missing column_id from an empty one. Every room has it empty, so
            // it cannot serve to tell rooms apart.
            EXPECT_EQ(room.value("column_id").toString("absent"), "");
            EXPECT_TRUE(room.value("img").toString().startsWith(server.baseUrl() + "/static/cover/"));
            tagged += room.contains("tag");
            const QString id = room.value("jump_id").toString();
            if (pages == 0)
                firstPage << id;
            else if (firstPage.contains(id))
                ++repeats;
            seen.insert(id);
        }
        // The next request uses the offset the reply hands back. A missing one reads as -1, which
        // ends the loop and fails the check for 0 below; the limit of 20 pages stops a list that
        // never ends.
        offset = env.value("offset").toInteger(-1);
        ++pages;
    } while (offset > 0 && pages < 20);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(pages, 10);
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(repeats, 1);
    EXPECT_GT(tagged, 0);
    // Asking past the last room is no error: it gives an empty list and offset 0, the same end
    // mark as the tenth page.
    const QJsonObject end =
        sandboxtest::post(server.baseUrl() + "/api/hotwar", {{"offset", 200}}, kDevice).json();
    EXPECT_TRUE(end.value("data").toObject().value("data").toArray().isEmpty());
    EXPECT_EQ(end.value("offset").toInteger(-1), 0);
}

TEST_F(DiscoveryLists, HomeSectionsAreBuiltWithoutRoomTagsAndKeptOnFailure) {
    HomeViewModel vm;
    Calls calls;
    vm.getHomePage(calls.completion());
    calls.wait();
    ASSERT_EQ(calls.errors.size(), 1);
    EXPECT_FALSE(calls.errors[0].has_value());
    QList<qint64> styles;
    QStringList titles;
    for (const auto &section : vm.items()) {
        styles << section->styleValue();
        // A null title means the key was absent, an empty one that it came without text; the
        // marker keeps the two apart.
        titles << (section->title().isNull() ? QStringLiteral("<absent>") : section->title());
        for (const auto &entry : section->data())
            EXPECT_TRUE(entry->tag().isNull()) << qPrintable(section->name());
    }
    // Order counts too, and the section of style 77, which gets a zero cell size, is kept in the
    // list.
    EXPECT_EQ(styles, (QList<qint64>{11, 12, 13, 91, 14, 92, 77}));
    EXPECT_TRUE(titles.contains("<absent>"));
    EXPECT_TRUE(titles.contains(""));
    const auto log = server.requestLog().entries("/api/home");
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].method, "POST");

    // A failure answered from the cache keeps the sections and reports no error; one without a
    // cached answer keeps them and passes the error on.
    SandboxFaults::Fault broken;
    broken.path = QStringLiteral("/api/home");
    broken.kind = SandboxFaults::Kind::Status;
    server.http().faults().add(broken);
    vm.getHomePage(calls.completion());
    calls.wait(2);
    EXPECT_FALSE(calls.errors[1].has_value());
    EXPECT_EQ(vm.items().size(), 7);
    ZVResponseCache::reopenForTesting();
    // With the first answer still cached, this failure would be covered like the one before and
    // report no error.
    ZVResponseCache::sharedCache().removeAllObjects();
    server.http().faults().add(broken);
    vm.getHomePage(calls.completion());
    calls.wait(3);
    ASSERT_EQ(calls.errors.size(), 3);
    EXPECT_TRUE(calls.errors[2].has_value());
    EXPECT_EQ(vm.items().size(), 7);
}

TEST_F(DiscoveryLists, HotListPagesAreRequestedByOffsetCachedAtZeroAndMergedByRoom) {
    HotLivingViewModel vm;
    Calls calls;
    vm.loadMoreDataWith(calls.completion());
    calls.wait();
    ASSERT_TRUE(vm.item());
    EXPECT_EQ(vm.rowCount(), 20);
    EXPECT_EQ(vm.offset(), 20);
    EXPECT_TRUE(ZVResponseCache::sharedCache().containsObject("/api/hotwar?offset=0"));
    // Noted before the merge, to show afterwards that the row kept its place.
    const QString repeated = jumpIds(vm)[3];

    vm.loadMoreDataWith(calls.completion());
    calls.wait(2);
    // Only the page at offset 0 goes into the cache; later pages do not.
    EXPECT_FALSE(ZVResponseCache::sharedCache().containsObject("/api/hotwar?offset=20"));
    const QStringList ids = jumpIds(vm);
    EXPECT_EQ(ids.size(), 40); // 21 rows, one of them a room already held
    EXPECT_EQ(ids[3], repeated);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 40);
    // The offset follows the server's paging, not the rows received: 41 rows have come by now, yet
    // it is 40.
    EXPECT_EQ(vm.offset(), 40);

    const auto log = server.requestLog().entries("/api/hotwar");
    ASSERT_EQ(log.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i].method, "POST");
        // It must go out as a JSON number, since the service refuses an offset sent as text.
        EXPECT_TRUE(log[i].params.value("offset").isDouble());
        EXPECT_EQ(log[i].params.value("offset").toInteger(), i * 20);
        EXPECT_FALSE(log[i].headers.value("dev_id").isEmpty());
    }

    HotLivingViewModel whole;
    loadAll(whole);
    // The ten pages bring 201 rows, and merging the repeated room leaves 200.
    EXPECT_EQ(whole.rowCount(), 200);
    EXPECT_FALSE(whole.isHaveMoreData());

    vm.reset();
    EXPECT_FALSE(vm.item());
    EXPECT_EQ(vm.offset(), 0);
}

TEST_F(DiscoveryLists, HotListRowsAreTheSameRoomOnlyByJumpIdWhenThereIsOne) {
    // A jump id on either side settles the matter, whatever the columns hold: "1" and "1" match
    // although the columns are "" and "9". Comparing empty columns as equal would melt a whole
    // hot-list page into one room.
    const struct {
        const char *name;
        QString jumpA, jumpB, columnA, columnB;
        bool same;
    } cases[] = {
        {"different rooms, same empty column", "1", "2", "", "", false},
        {"same room", "1", "1", "", "9", true},
        {"one without a jump id", "", "1", "", "", false},
        // Rows without a jump id compare their other ids, where an empty one never matches.
        {"neither with a jump id, same empty column", QString(), QString(), "", "", false},
        {"neither with a jump id, same column", "", QString(), "7", "7", true},
        {"neither with a jump id, other columns", "", "", "7", "8", false},
        {"neither with any id", QString(), QString(), QString(), QString(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IdsFeedItem a, b;
        a.setJump_id(c.jumpA);
        b.setJump_id(c.jumpB);
        a.setColumn_id(c.columnA);
        b.setColumn_id(c.columnB);
        EXPECT_EQ(HotLivingViewModel::isSameRoom(a, b), c.same);
    }
}

TEST_F(DiscoveryLists, TheHotListCompletionRunsOnceOnEveryPath) {
    const struct {
        const char *name;
        std::optional<SandboxFaults::Kind> fault;
        qint64 offset;
        bool error;
        int rows;
        // Read only for cases without an error; a failed load must leave the offset as it was set.
        qint64 nextOffset;
    } cases[] = {
        {"first page", std::nullopt, 0, false, 20, 20},
        {"past the end", std::nullopt, 200, false, 0, 0},
        {"envelope error", SandboxFaults::Kind::Envelope, 0, true, 0, 0},
        {"http error", SandboxFaults::Kind::Status, 0, true, 0, 0},
        {"not json", SandboxFaults::Kind::Garbage, 0, true, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZVResponseCache::reopenForTesting();
        // Otherwise the page stored by the first case could answer the failing ones, which would
        // then report no error.
        ZVResponseCache::sharedCache().removeAllObjects();
        if (c.fault)
            fault(*c.fault);
        HotLivingViewModel vm;
        vm.setOffset(c.offset);
        Calls calls;
        vm.loadMoreDataWith(calls.completion());
        calls.wait();
        ASSERT_TRUE(zorvtest::repliesHandled()); // a wrong second call would have come
        ASSERT_EQ(calls.errors.size(), 1);
        EXPECT_EQ(calls.errors[0].has_value(), c.error);
        EXPECT_EQ(vm.rowCount(), c.rows);
        EXPECT_EQ(vm.offset(), c.error ? c.offset : c.nextOffset);
        // A fault that was not used up could strike the next case's request.
        server.http().faults().clear();
    }

    // A failed later page keeps rows and offset.
    HotLivingViewModel vm;
    Calls calls;
    vm.loadMoreDataWith(calls.completion());
    calls.wait();
    fault(SandboxFaults::Kind::Envelope);
    // The cache holds no page for offset 20, so nothing can cover this failure and the error comes
    // through.
    vm.loadMoreDataWith(calls.completion());
    calls.wait(2);
    ASSERT_EQ(calls.errors.size(), 2);
    EXPECT_TRUE(calls.errors[1].has_value());
    EXPECT_EQ(vm.rowCount(), 20);
    EXPECT_EQ(vm.offset(), 20);

    // A view model gone before its reply is left alone.
    fault(SandboxFaults::Kind::Delay, 200);
    auto *gone = new HotLivingViewModel;
    Calls late;
    gone->loadMoreDataWith(late.completion());
    // The answer is still held back for 200 ms, so it arrives when the view model no longer
    // exists.
    delete gone;
    // Without this wait the list would be empty merely because the reply had not come yet.
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_TRUE(late.errors.isEmpty());
}

TEST_F(DiscoveryLists, ALoadMoreInFlightAcrossARefreshChangesNothingButStillCompletes) {
    HotLivingViewModel vm;
    Calls calls;
    vm.loadMoreDataWith(calls.completion());
    calls.wait();
    const QStringList firstPage = jumpIds(vm);

    fault(SandboxFaults::Kind::Delay, 400); // the load-more answers late
    Calls stale, fresh;
    // The order matters: the load-more goes out first and meets the delay, and the reload
    // overtakes it.
    vm.loadMoreDataWith(stale.completion());
    vm.reloadDataWith(fresh.completion());
    EXPECT_FALSE(vm.item()); // dropped at once
    fresh.wait();
    // The stale reply comes last, when the new first page is in place. Had it been merged, there
    // would be 40 rows and offset 40.
    stale.wait();
    ASSERT_EQ(stale.errors.size(), 1);
    ASSERT_EQ(fresh.errors.size(), 1);
    EXPECT_FALSE(stale.errors[0].has_value());
    EXPECT_EQ(jumpIds(vm), firstPage);
    EXPECT_EQ(vm.offset(), 20);
}

TEST(HotListThrottle, RefreshesOnAppearingAtMostOnceEveryFiveMinutesOfWallTime) {
    // Handed to nobody: the throttle takes its time from this clock while it exists.
    ManualClock clock;
    // The stamp is shared by all hot lists, so an earlier test could have left one behind.
    HotLivingViewModel::resetThrottleForTesting();
    EXPECT_TRUE(HotLivingViewModel::takeThrottledRefresh());  // the first appearance always loads
    EXPECT_FALSE(HotLivingViewModel::takeThrottledRefresh()); // another screen, same stamp
    clock.advance(299.5);
    EXPECT_FALSE(HotLivingViewModel::takeThrottledRefresh());
    // 299.5 + 0.5 = 300 s, and the limit itself already lets a refresh through. The refused calls
    // in between did not renew the stamp, or this one would be refused too.
    clock.advance(0.5);
    EXPECT_TRUE(HotLivingViewModel::takeThrottledRefresh());
    clock.setWall(clock.wallSeconds() + 100);
    EXPECT_FALSE(HotLivingViewModel::takeThrottledRefresh());
    // Setting the wall clock counts like time passing: 100 + 200 = 300 s since the last granted
    // refresh.
    clock.setWall(clock.wallSeconds() + 200);
    EXPECT_TRUE(HotLivingViewModel::takeThrottledRefresh());
    HotLivingViewModel::resetThrottleForTesting();
}
