// The records and view models of the fresh deck, search, columns, categories, events and games,
// against the stand-in service over loopback.
#include "tests/net/NetTestSupport.h"

#include "app/net/ZVJSONMapper.h"
#include "app/net/ZVResponseCache.h"
#include "app/router/ZVJumpItem.h"
#include "discovery/CategoryViewModel.h"
#include "discovery/ColumnCategoryItem.h"
#include "discovery/EventContentViewModel.h"
#include "discovery/EventListViewModel.h"
#include "discovery/FreshLivingViewModel.h"
#include "discovery/GameDetailViewModel.h"
#include "discovery/GameListViewModel.h"
#include "discovery/HotActViewModel.h"
#include "discovery/SearchViewModel.h"
#include "discovery/ZVDiscoveryRequest.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxRoutes.h"
#include "tests/sandbox/Fetch.h"

#include <QJsonArray>

using namespace nettest;

namespace {

// Collects one entry for each finished request, an empty optional for success. The completion it
// hands out keeps a pointer to this object, so a Calls has to outlive the requests it was given
// to.
struct Calls {
    QList<std::optional<ZVError>> errors;
    ZVPageViewModel::Completion completion() {
        return [this](const std::optional<ZVError> &e) { errors.append(e); };
    }
    // The count is the total collected so far, not the number still to come. The extra 20 ms let
    // late events run, so a completion that wrongly came twice would be in the list before the
    // test looks at it.
    void wait(int count = 1) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return errors.size() >= count; }, 10000));
        QTest::qWait(20);
    }
};

QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

} // namespace

TEST(CardRecords, GamesFromTheTwoBuildersAndFromOtherJumpRecords) {
    // The same JSON goes through both builders, and each address and count is distinct so the
    // sources can be told apart. modelFromDictionary takes down_url from "ios_url" and ignores the
    // live count and the room's tag; the mapper takes "down_url", 7 and the tag.
    const QJsonObject sent =
        json(R"({"game_name": "王者", "ios_url": "http://a/ios", "down_url": "http://a/down",
        "live_count": 7, "jump_type": "30", "jump_id": "2", "data": [{"jump_id": "1", "tag": "热"}]})");
    const auto listGame = ZVModel::modelFromDictionary<GameItem>(sent);
    const auto mapped = ZVJSONMapper::modelWithJSON<GameItem>(sent);
    EXPECT_EQ(listGame->down_url(), "http://a/ios");
    EXPECT_EQ(listGame->live_count(), 0);
    EXPECT_TRUE(listGame->data().at(0)->tag().isNull()) << "the list's rooms carry no tag";
    EXPECT_EQ(mapped->down_url(), "http://a/down");
    EXPECT_EQ(mapped->live_count(), 7);
    EXPECT_EQ(mapped->data().at(0)->tag(), "热");
    EXPECT_FALSE(listGame->isEqual(mapped.get())) << "a game equals only itself";

    // Compares pointers: a record that is already a game must come back as the same object, not as
    // a copy.
    EXPECT_EQ(GameItem::gameItemFrom(mapped), mapped) << "a game is returned as it is";
    auto feed = ZVModel::modelFromDictionary<IdsFeedItem>(
        json(R"({"title": "峡谷", "img": "http://a/i.jpg", "game_name": "王者", "jump_type": "30",
                 "jump_id": "5", "room_name": "r", "online": "12"})"));
    const auto fromFeed = GameItem::gameItemFrom(feed);
    EXPECT_EQ(fromFeed->title(), "峡谷");
    EXPECT_EQ(fromFeed->img(), "http://a/i.jpg");
    EXPECT_EQ(fromFeed->game_name(), "王者");
    EXPECT_EQ(fromFeed->jump_id(), "5");
    // A feed record has no download address to pass on, so the game built from it has none until a
    // server record supplies it.
    EXPECT_TRUE(fromFeed->down_url().isNull());
    auto push = std::make_shared<ZVJumpItem>();
    push->setJump_type("30");
    push->setJump_id("9");
    // A plain jump record holds little more than a type and an id, so the game has its id and no
    // name.
    const auto fromPush = GameItem::gameItemFrom(push);
    EXPECT_EQ(fromPush->jump_id(), "9");
    EXPECT_TRUE(fromPush->game_name().isNull());
}

TEST(CardRecords, EventsAndSearchHits) {
    const QJsonObject sent =
        json(R"({"img": "http://a/e.jpg", "title": "杯赛", "game_name": "英雄联盟", "status": "2"})");
    const auto mapped = ZVJSONMapper::modelWithJSON<EventItem>(sent);
    EXPECT_EQ(mapped->game_name(), "英雄联盟");
    // The status is sent as the text "2" and must come out as a number.
    EXPECT_EQ(mapped->status(), 2);
    EXPECT_TRUE(ZVModel::modelFromDictionary<EventItem>(sent)->game_name().isNull());
    // The other event has the same image and nothing else, so title, game name and status play no
    // part in equality.
    EXPECT_TRUE(
        mapped->isEqual(ZVJSONMapper::modelWithJSON<EventItem>(json(R"({"img": "http://a/e.jpg"})")).get()));
    EXPECT_EQ(mapped->startText(), "开始") << "no start time";

    struct Case {
        const char *hit;
        QString img, roomName, nick, online, tag, tagColour, jumpId, url;
        double lastPlayDate;
    };
    // The first hit is a live room: status 1 brings the tag and its colour, and the online number
    // 2468 becomes text. The second is off the air, so it has no tag but carries the time of its
    // last broadcast, and the missing master and room name stay empty.
    const Case cases[] = {
        {R"({"jump_id": "10001", "jump_type": "20", "jump": "http://x/",
             "room": {"snapshot": "http://a/s.jpg", "online": 2468, "vdo_status": 1, "last_broad": 0},
             "master": {"nick_name": "凌霜"}, "vdoid": {"vdo_name": "星河"}})",
         "http://a/s.jpg", "星河", "凌霜", "2468", "直播", "E60012", "10001", "http://x/", 0},
        {R"({"jump_id": "7", "room": {"online": 5, "vdo_status": 0, "last_broad": 1765000000}})",
         "",
         {},
         {},
         "5",
         {},
         {},
         "7",
         {},
         1765000000},
    };
    for (const Case &c : cases) {
        const auto hit = ZVJSONMapper::modelWithJSON<SearchSingleResultItem>(json(c.hit));
        const auto feed = hit->feedItem();
        EXPECT_EQ(feed->img().isNull() ? QString("") : feed->img(), c.img.isNull() ? QString("") : c.img);
        EXPECT_EQ(feed->room_name(), c.roomName);
        EXPECT_EQ(feed->nick_name(), c.nick);
        EXPECT_EQ(feed->online(), c.online);
        EXPECT_EQ(feed->tag(), c.tag);
        EXPECT_EQ(feed->tag_color(), c.tagColour);
        EXPECT_EQ(feed->jump_id(), c.jumpId);
        EXPECT_EQ(feed->url(), c.url);
        EXPECT_EQ(feed->lastPlayDate(), c.lastPlayDate);
    }
    const auto block =
        ZVJSONMapper::modelWithJSON<SearchItem>(json(R"({"list": [{"jump_id": "1"}, {"jump_id": "2"}]})"));
    // The records sent under "list" are read through data().
    ASSERT_EQ(block->data().size(), 2);
    EXPECT_EQ(block->data().at(1)->jump_id(), "2");
}

TEST(CardRecords, ColumnSectionsCellsSizesHeadersAndUnevenLists) {
    const double W = 375;
    // At a width of 375 a game cell is about 111.6 by 148.7, and a half-width cell 172.5 by about
    // 97.
    const QSizeF game((W - 40) * 0.333, (W - 40) * 0.333 * 1.333);
    const QSizeF half((W - 30) / 2, (W - 30) / 2 * 9 / 16);
    struct Case {
        const char *section;
        ColumnCategoryItem::CellKind kind;
        QSizeF size;
        qsizetype count;
        bool header, more;
    };
    using K = ColumnCategoryItem::CellKind;
    // The kind depends on style and content together: style 21 needs events and style 22 has
    // games, while 21 with games alone falls back. A title that is present but empty still gives a
    // header, a missing one does not. The "more" button appears for the section that has a
    // jump_type as well as a title.
    const Case cases[] = {
        {R"({"style": "21", "title": "赛事", "jump_type": "70", "events": [{"img": "a"}, {"img": "b"}]})",
         K::Event, half, 2, true, true},
        {R"({"style": "22", "games": [{"jump_id": "1"}]})", K::Game, game, 1, false, false},
        {R"({"style": "21", "title": "", "games": [{"jump_id": "1"}, {"jump_id": "2"}]})", K::Fallback, half,
         2, true, false},
        {R"({"style": "13", "events": [{"img": "a"}]})", K::Fallback, QSizeF(W - 20, W * 9 / 16), 1, false,
         false},
        {R"({"style": "14"})", K::Fallback, QSizeF((W - 30) / 2, (W - 30) / 2 * 9 / 16 + 34), 0, false,
         false},
        {R"({"style": "91"})", K::Fallback, QSizeF(W - 20, 60), 0, false, false},
        {R"({"style": "92"})", K::Fallback, QSizeF((W - 30) / 2, 60), 0, false, false},
        {R"({"style": "17"})", K::Fallback, QSizeF(0, 0), 0, false, false},
    };
    for (const Case &c : cases) {
        const auto s = ZVJSONMapper::modelWithJSON<ColumnCategoryItem>(json(c.section));
        EXPECT_EQ(s->cellKind(), c.kind) << c.section;
        EXPECT_EQ(s->itemSize(W), c.size) << c.section;
        EXPECT_EQ(s->itemCount(), c.count) << c.section;
        EXPECT_EQ(s->hasHeader(), c.header) << c.section;
        EXPECT_EQ(s->showsMoreButton(), c.more) << c.section;
    }
    // Events only reach row 0; games row 2: rows past the events show and open nothing.
    const auto uneven = ZVJSONMapper::modelWithJSON<ColumnCategoryItem>(
        json(R"({"style": "21", "events": [{"img": "a", "jump_type": "40"}],
                 "games": [{"jump_id": "1", "live_count": 4, "down_url": "http://d"}, {"jump_id": "2"}, {"jump_id": "3"}]})"));
    // The count follows the longer list, 3 games against 1 event.
    EXPECT_EQ(uneven->itemCount(), 3);
    EXPECT_NE(uneven->recordAt(0), nullptr);
    EXPECT_EQ(uneven->recordAt(2), nullptr);
    EXPECT_EQ(uneven->eventAt(2), nullptr);
    EXPECT_EQ(uneven->gameAt(0)->live_count(), 4) << "column games keep their live count";
    EXPECT_EQ(uneven->gameAt(0)->down_url(), "http://d");
    // With no events at all, recordAt turns to the games, so row 0 opens the game with id 8.
    const auto gamesOnly = ZVJSONMapper::modelWithJSON<ColumnCategoryItem>(
        json(R"({"style": "21", "games": [{"jump_id": "8"}]})"));
    EXPECT_EQ(std::dynamic_pointer_cast<GameItem>(gamesOnly->recordAt(0))->jump_id(), "8");
}

TEST(CardRecords, IdsGoIntoPathsAsOneSegment) {
    struct Case {
        QString id, path;
    };
    // Slashes, question marks and hashes are escaped, so an id cannot add a path step, a query or
    // a fragment. "." and ".." hold nothing that escaping would change, yet a URL treats them as
    // steps, so they give a null path just as an empty id does.
    const Case cases[] = {
        {"12", "/api/category/12"},
        {"../../passport/user/resetPassword", "/api/category/..%2F..%2Fpassport%2Fuser%2FresetPassword"},
        {"1?x=y#z", "/api/category/1%3Fx%3Dy%23z"},
        {"", QString()},
        {".", QString()},
        {"..", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZVDiscoveryRequest::pathWithId("/api/category", c.id), c.path) << c.id.toStdString();
}

class CardLists : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // A cached reply can take the place of the service's, as the columns test shows, so the
        // cache is reopened for each test, after the base class has set up.
        ZVResponseCache::reopenForTesting();
    }
    // Fetches the first page and then goes on for as long as the view model says there is more. It
    // is a template because the tests pass both the base class and a concrete view model.
    template <class VM> void loadAll(VM &vm, Calls &calls) {
        vm.loadMoreDataWith(calls.completion());
        calls.wait(int(calls.errors.size()) + 1);
        while (vm.isHaveMoreData()) {
            // Taken before the call, so a completion that ran at once would still count towards
            // the wait.
            const int before = int(calls.errors.size());
            vm.loadMoreDataWith(calls.completion());
            calls.wait(before + 1);
            // Leaves the loop on an error. The offset does not move on a failed page, so the loop
            // could otherwise ask for the same page without end.
            ASSERT_FALSE(calls.errors.last().has_value());
        }
    }
};

TEST_F(CardLists, FreshAsksOnceWithTheOffsetAsText) {
    FreshLivingViewModel vm;
    Calls calls;
    vm.getFreshLiving(calls.completion());
    calls.wait();
    ASSERT_FALSE(calls.errors.at(0).has_value());
    ASSERT_TRUE(vm.dataSource().has_value());
    EXPECT_EQ(vm.dataSource()->size(), 15);
    EXPECT_TRUE(vm.dataSource()->at(0)->tag().isNull());
    const auto log = server.requestLog().entries("/api/fresh");
    ASSERT_EQ(log.size(), 1);
    // QJsonValue compares types as well, so a numeric 0 would fail here. The fresh list sends its
    // offset as text, unlike the paged lists below.
    EXPECT_EQ(log[0].params.value("offset"), QJsonValue("0"));

    // A reply without a list still succeeds and leaves the list missing, so the next showing asks.
    SandboxFaults::Fault f;
    f.path = "/api/fresh";
    f.kind = SandboxFaults::Kind::Envelope;
    f.code = 0;
    server.http().faults().add(f);
    FreshLivingViewModel empty;
    // The second view model reports into the same Calls, which is why the wait is for 2 and the
    // result is at index 1.
    empty.getFreshLiving(calls.completion());
    calls.wait(2);
    EXPECT_FALSE(calls.errors.at(1).has_value());
    EXPECT_FALSE(empty.dataSource().has_value());
}

TEST_F(CardLists, PagedListsAppendRepeatsAndTakeTheOffset) {
    struct Case {
        const char *name;
        std::function<std::unique_ptr<ZVPageViewModel>()> make;
        // Each count function casts back to the type its own make function created, so the two
        // must be changed together.
        std::function<qsizetype(ZVPageViewModel &)> count;
        QString path;
        qsizetype total; // after every page, the repeat included
    };
    // Each total is the number of different records plus one that the service sends twice. The
    // category holds 25 after both pages: 24 and the repeat, which is appended and not filtered
    // out.
    const Case cases[] = {
        {"category", [] { return std::make_unique<CategoryViewModel>("1"); },
         [](ZVPageViewModel &m) { return static_cast<CategoryViewModel &>(m).count(); }, "/api/category/1",
         24 + 1},
        {"events", [] { return std::make_unique<EventListViewModel>(); },
         [](ZVPageViewModel &m) { return static_cast<EventListViewModel &>(m).count(); }, "/api/event",
         30 + 1},
        {"event rooms", [] { return std::make_unique<EventContentViewModel>("3"); },
         [](ZVPageViewModel &m) { return static_cast<EventContentViewModel &>(m).count(); }, "/api/event/3",
         25 + 1},
        {"games", [] { return std::make_unique<GameListViewModel>(); },
         [](ZVPageViewModel &m) { return static_cast<GameListViewModel &>(m).count(); }, "/api/game", 30 + 1},
        {"game detail", [] { return std::make_unique<GameDetailViewModel>("2"); },
         [](ZVPageViewModel &m) { return static_cast<GameDetailViewModel &>(m).roomCount(); }, "/api/game/2",
         26 + 1},
    };
    for (const Case &c : cases) {
        // All cases talk to one service, so its log is emptied to let the request count of 2 hold
        // for each.
        server.requestLog().clear();
        auto vm = c.make();
        Calls calls;
        loadAll(*vm, calls);
        EXPECT_EQ(c.count(*vm), c.total) << c.name;
        const auto log = server.requestLog().entries(c.path);
        ASSERT_EQ(log.size(), 2) << c.name;
        EXPECT_EQ(log[0].params.value("offset"), QJsonValue(0)) << c.name;
        EXPECT_EQ(log[1].params.value("offset"), QJsonValue(20)) << c.name;
        // The offset goes back to 0 once the last page is in, which is also when loadAll stops.
        EXPECT_EQ(vm->offset(), 0) << c.name;

        // A failed page keeps what is held.
        SandboxFaults::Fault f;
        f.path = c.path;
        f.kind = SandboxFaults::Kind::Status;
        f.status = 500;
        server.http().faults().add(f);
        // The offset is at 0 after the full load, so it is put back by hand to make the failing
        // request a later page. It has to stay at 20 after the failure, so that trying again asks
        // for the same page.
        vm->setOffset(20);
        vm->loadMoreDataWith(calls.completion());
        calls.wait(int(calls.errors.size()) + 1);
        EXPECT_TRUE(calls.errors.last().has_value()) << c.name;
        EXPECT_EQ(c.count(*vm), c.total) << c.name;
        EXPECT_EQ(vm->offset(), 20) << c.name;

        // A page in flight when the list is reset changes nothing, though its completion runs.
        const int before = int(calls.errors.size());
        vm->loadMoreDataWith(calls.completion());
        // The reset comes before the reply can be handled. The reply's rows must not land in the
        // emptied list, but the completion still has to run, or a caller showing a spinner would
        // wait for good.
        vm->reset();
        calls.wait(before + 1);
        EXPECT_EQ(c.count(*vm), 0) << c.name;
        EXPECT_EQ(vm->offset(), 0) << c.name;
    }
}

TEST_F(CardLists, GameDetailKeepsTheFirstPagesRecordAndBuildsWithTheMapper) {
    GameDetailViewModel vm("6");
    Calls calls;
    loadAll(vm, calls);
    // Loading every page first shows that the record from the first one is still held at the end.
    ASSERT_TRUE(vm.item());
    EXPECT_EQ(vm.item()->down_url(), "file:///etc/passwd") << "the server's own address, opened only if web";
    EXPECT_EQ(vm.item()->jump_id(), "6");
    EXPECT_FALSE(vm.item()->data().at(0)->tag().isNull()) << "rooms by the mapper keep their tags";

    GameDetailViewModel none("3");
    none.loadMoreDataWith(calls.completion());
    calls.wait(int(calls.errors.size()) + 1);
    // A game without rooms still delivers its own record, so the header can be filled while the
    // room count is 0.
    ASSERT_TRUE(none.item());
    EXPECT_EQ(none.roomCount(), 0);

    GameListViewModel list;
    list.loadMoreDataWith(calls.completion());
    calls.wait(int(calls.errors.size()) + 1);
    ASSERT_GT(list.count(), 3);
    // The list and the detail view model build games differently: the list's address comes from
    // "ios_url" and its live count stays 0.
    EXPECT_EQ(list.itemAt(0)->down_url(), server.baseUrl() + "/download/lol") << "the list reads ios_url";
    EXPECT_EQ(list.itemAt(0)->live_count(), 0);
}

TEST_F(CardLists, EmptyAndDottedIdsSendNothingAndFail) {
    // A null and an empty QString are different values, so both are tried, next to the two dotted
    // ids that no path can be made from.
    for (const QString &id : {QString(), QString(""), QString("."), QString("..")}) {
        server.requestLog().clear();
        CategoryViewModel category(id);
        EventContentViewModel event(id);
        GameDetailViewModel game(id);
        Calls calls;
        category.loadMoreDataWith(calls.completion());
        event.loadMoreDataWith(calls.completion());
        game.loadMoreDataWith(calls.completion());
        // Three view models report into one Calls. Each must call back with an error although
        // nothing is sent, because a silent refusal would leave the caller waiting.
        calls.wait(3);
        for (const auto &e : calls.errors)
            EXPECT_TRUE(e.has_value());
        EXPECT_TRUE(server.requestLog().entries().isEmpty());
    }
}

TEST_F(CardLists, ColumnsReplaceTheirSectionsAndKeepThemOnAnotherShape) {
    // Switches the service to a mixed set of sections, 6 in all, covering event, game and fallback
    // cells and a section without a header.
    setOddColumnSections(server, true);
    HotActViewModel vm;
    Calls calls;
    vm.getHotActList(calls.completion());
    calls.wait();
    ASSERT_EQ(vm.items().size(), 6);
    EXPECT_EQ(vm.items().at(0)->cellKind(), ColumnCategoryItem::CellKind::Event);
    EXPECT_EQ(vm.items().at(1)->cellKind(), ColumnCategoryItem::CellKind::Game);
    EXPECT_FALSE(vm.items().at(2)->hasHeader());
    EXPECT_EQ(vm.items().at(3)->cellKind(), ColumnCategoryItem::CellKind::Fallback);
    EXPECT_EQ(vm.items().at(1)->gameAt(0)->down_url(), server.baseUrl() + "/download/game/1");

    SandboxFaults::Fault f;
    f.path = "/api/column";
    // The reply cannot be read, so the one cached from the first call answers in its place. That
    // is why the completion reports no error and the 6 sections stay.
    f.kind = SandboxFaults::Kind::Garbage;
    server.http().faults().add(f);
    vm.getHotActList(calls.completion());
    calls.wait(2);
    EXPECT_FALSE(calls.errors.at(1).has_value()) << "answered from the cache";
    EXPECT_EQ(vm.items().size(), 6);
}

TEST_F(CardLists, SearchesByTabWithTheAccessCodeInPagesThatReplace) {
    struct Case {
        bool master;
        QString keywords, path;
        qsizetype firstPage;
    };
    // The tab chooses the path: rooms or anchors. The last case has the same name as the second
    // with a blank in front, and its request must succeed with no hits, so an empty result is not
    // an error.
    const Case cases[] = {
        {false, "回放", "/search/room", 10},
        {true, "凌霜", "/search/master", 1},
        {false, " 凌霜", "/search/room", 0}, // sent untrimmed: nothing matches the blank
    };
    for (const Case &c : cases) {
        server.requestLog().clear();
        SearchViewModel vm(c.keywords);
        vm.setIsMaster(c.master);
        Calls calls;
        vm.reloadDataWith(calls.completion());
        calls.wait();
        ASSERT_FALSE(calls.errors.at(0).has_value());
        ASSERT_TRUE(vm.item());
        EXPECT_EQ(vm.hitCount(), c.firstPage) << c.path.toStdString();
        const auto log = server.requestLog().entries(c.path);
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].params.value("keywords").toString(), c.keywords);
        EXPECT_EQ(log[0].params.value("_auth").toString(), SearchViewModel::authCode());
        // The search offset goes out as a JSON number, not as text.
        EXPECT_TRUE(log[0].params.value("offset").isDouble());
    }

    SearchViewModel rooms("回放");
    Calls calls;
    rooms.reloadDataWith(calls.completion());
    calls.wait();
    // The offset now names the start of the next page. There are 16 hits, so the second page
    // brings the remaining 6 and sets the offset back to 0; appending would have left 16.
    EXPECT_EQ(rooms.offset(), 10);
    rooms.loadMoreDataWith(calls.completion());
    calls.wait(2);
    EXPECT_EQ(rooms.hitCount(), 6) << "the second page (16 hits in all) replaces the first";
    EXPECT_EQ(rooms.offset(), 0);
    // The second page starts with a recorded room: it is not live, and has the time of its last
    // broadcast instead.
    EXPECT_EQ(rooms.hitAt(0)->room()->vdo_status(), 0);
    EXPECT_GT(rooms.hitAt(0)->room()->last_broad(), 0);
}

TEST_F(CardLists, TheStandInChecksMethodHeadersAndParameterTypes) {
    const sandboxtest::Headers device{{"dev_id", "d1"}, {"X-ZORV-DEV", "d1"}, {"X-ZORV-V", "i-1.0.0-1"}};
    const QString code = SearchViewModel::authCode();
    struct Case {
        const char *name;
        QString path;
        QJsonObject body;
        bool withHeaders;
        int error; // 0: answered
        QString message;
    };
    // Pins down how strict the service is, since the other tests rely on it to refuse malformed
    // requests. Most refused rows differ from a good request in one respect. The fresh path wants
    // its offset as text and refuses a number, while the game path does the reverse. An unknown
    // game is an error, but category 77 is answered.
    const Case cases[] = {
        {"fresh", "/api/fresh", {{"offset", "0"}}, true, 0, {}},
        {"fresh offset as a number", "/api/fresh", {{"offset", 0}}, true, 100001, {}},
        {"no device headers", "/api/game", {{"offset", 0}}, false, 100002, {}},
        {"offset as text", "/api/game", {{"offset", "0"}}, true, 100001, {}},
        {"negative offset", "/api/event", {{"offset", -20}}, true, 100001, {}},
        {"search", "/search/room", {{"offset", 0}, {"_auth", code}, {"keywords", "星"}}, true, 0, {}},
        {"wrong code",
         "/search/master",
         {{"offset", 0}, {"_auth", "000"}, {"keywords", "星"}},
         true,
         100003,
         "搜索授权码不对"},
        {"keywords missing", "/search/room", {{"offset", 0}, {"_auth", code}}, true, 100001, {}},
        {"unknown game", "/api/game/99", {{"offset", 0}}, true, 100001, {}},
        {"empty category", "/api/category/77", {{"offset", 0}}, true, 0, {}},
    };
    for (const Case &c : cases) {
        const auto reply = sandboxtest::post(server.baseUrl() + c.path, c.body,
                                             c.withHeaders ? device : sandboxtest::Headers{});
        const QJsonObject body = reply.json();
        // A reply without a numeric "error" reads as -1, so it cannot pass for the 0 that means
        // answered.
        EXPECT_EQ(body.value("error").toInt(-1), c.error) << c.name;
        // A null message means that the case does not check the wording.
        if (!c.message.isNull()) {
            EXPECT_EQ(body.value("msg").toString(), c.message) << c.name;
        }
    }
    // Search hits: the sample user is an anchor too, and the anchors follow per session.
    const auto anchors = sandboxtest::post(server.baseUrl() + "/search/master",
                                           {{"offset", 0}, {"_auth", code}, {"keywords", ""}}, device)
                             .json();
    const QJsonArray list =
        anchors.value("data").toObject().value("master_block").toObject().value("list").toArray();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(anchors.value("offset").toInt(), 10);
}
