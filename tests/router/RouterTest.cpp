/*
 * Checks how the router turns a tappable record into a screen. The record's type picks the screen,
 * its id, url, kind and title fill a ZVRouteTarget, and the target is pushed on the installed
 * shell, except for live rooms, which go through a separate shell call. A recording shell stands
 * in for the real window, so a test installs it, routes a record and then reads what arrived. The
 * shell is static state in the router and has to be reset after use.
 */
#include "app/router/ZVJumpItem.h"
#include "app/router/ZVRouter.h"
#include "app/router/ZVWebAddress.h"

#include <gtest/gtest.h>

namespace {

using Kind = ZVJumpItemProtocol::JumpRecordKind;
using Screen = ZVRouteTarget::Screen;

// A tappable record of any kind, with or without the url field.
struct Record : ZVJumpItemProtocol {
    QString type, id, address, title;
    // Separates a record type that has no url field at all from one whose url is merely null. The
    // router treats them differently: a web page from a record without the field is pushed without
    // animation.
    bool hasUrlField = true;
    Kind kind = Kind::Other;
    const QString &jump_type() const override { return type; }
    const QString &jump_id() const override { return id; }
    bool offersUrl() const override { return hasUrlField; }
    const QString &url() const override { return hasUrlField ? address : noText(); }
    Kind jumpRecordKind() const override { return kind; }
    QString jumpTitle() const override { return title; }
    // The game detail target carries this object along, which is how the title reaches that screen
    // under game_name.
    QJsonObject jumpRecordJson() const override { return {{"jump_id", id}, {"game_name", title}}; }
};

// Records the calls instead of showing anything. Setting ready to false imitates a window that
// cannot take a push yet.
struct Shell : ZVRouterShell {
    bool ready = true;
    QStringList rooms;
    QList<ZVRouteTarget> pushed;
    bool canRoute() const override { return ready; }
    void showLiveRoom(const QString &roomId) override { rooms << roomId; }
    void push(const ZVRouteTarget &target) override { pushed << target; }
};

struct RouteCase {
    const char *what;
    Record record;
    Screen screen;
    QString id;
    QString title;
    QString address;
    bool animated;
};

// Null arguments become null QStrings, so a record can lack a field, while "" gives a field that
// is present but empty.
Record rec(const char *type, const char *id, Kind kind = Kind::Other, const char *title = nullptr,
           const char *url = nullptr, bool hasUrlField = true) {
    Record r;
    r.type = type ? QString::fromUtf8(type) : QString();
    r.id = id ? QString::fromUtf8(id) : QString();
    r.kind = kind;
    r.title = title ? QString::fromUtf8(title) : QString();
    r.address = url ? QString::fromUtf8(url) : QString();
    r.hasUrlField = hasUrlField;
    return r;
}

} // namespace

TEST(Router, OpensTheScreenOfEachJumpType) {
    const QString none;
    // The kind decides whether a title is used. Event pages take it from feed and event records
    // and otherwise get null; categories take it from feed, category and game records. A category
    // with an empty title, or one from an event record, falls back to 普通分类.
    const RouteCase cases[] = {
        {"live room", rec("20", "1024", Kind::Feed), Screen::LiveRoom, "1024", none, none, true},
        {"web: jump_id before url",
         rec("90", "https://a.example/x", Kind::Feed, nullptr, "https://b.example/"), Screen::Web, none, none,
         "https://a.example/x", true},
        {"web: url when jump_id is absent", rec("90", nullptr, Kind::Other, nullptr, "http://b.example/"),
         Screen::Web, none, none, "http://b.example/", true},
        {"web: a push record opens jump_id without animation",
         rec("90", "https://a.example/p", Kind::Other, nullptr, nullptr, false), Screen::Web, none, none,
         "https://a.example/p", false},
        {"game list", rec("60", "9"), Screen::GameList, none, none, none, true},
        {"event list", rec("70", nullptr), Screen::EventList, none, none, none, true},
        {"event page titled by a feed record", rec("40", "7", Kind::Feed, "决赛"), Screen::EventContent, "7",
         "决赛", none, true},
        {"event page titled by an event record", rec("40", "7", Kind::Event, "决赛"), Screen::EventContent,
         "7", "决赛", none, true},
        {"event page: other records give no title", rec("40", "7", Kind::Category, "决赛"),
         Screen::EventContent, "7", none, none, true},
        {"category titled", rec("50", "5", Kind::Category, "射击"), Screen::Category, "5", "射击", none,
         true},
        {"category from a game record", rec("50", "5", Kind::Game, "射击"), Screen::Category, "5", "射击",
         none, true},
        {"category with an empty title", rec("50", "5", Kind::Feed, ""), Screen::Category, "5", "普通分类",
         none, true},
        {"category: an event's title is not used", rec("50", "5", Kind::Event, "射击"), Screen::Category, "5",
         "普通分类", none, true},
        {"game detail", rec("30", "3", Kind::Feed, "星际"), Screen::GameDetail, "3", none, none, true},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new shell for each case, so that the counts below belong to one record only.
        auto shell = std::make_shared<Shell>();
        ZVRouter::setShell(shell);
        EXPECT_TRUE(ZVRouter::checkJumpItem(c.record));
        ZVRouter::routeWithItem(c.record);
        if (c.screen == Screen::LiveRoom) {
            EXPECT_EQ(shell->rooms, QStringList{c.id});
            EXPECT_TRUE(shell->pushed.isEmpty()); // the stack is left as it was
            continue;
        }
        // Must hold before the first target is read; an empty list would make pushed[0] invalid.
        ASSERT_EQ(shell->pushed.size(), 1);
        const ZVRouteTarget &t = shell->pushed[0];
        EXPECT_EQ(t.screen, c.screen);
        EXPECT_EQ(t.id, c.id);
        EXPECT_EQ(t.title, c.title);
        // Tells "no title" from an empty one, which == does not.
        EXPECT_EQ(t.title.isNull(), c.title.isNull());
        EXPECT_EQ(t.address, c.address);
        EXPECT_EQ(t.animated, c.animated);
        // The target's own title is null here, as the table expects; the name travels in the
        // record's JSON instead.
        if (c.screen == Screen::GameDetail) {
            EXPECT_EQ(t.record.value("game_name").toString(), QStringLiteral("星际"));
        }
    }
    // The router would otherwise keep this test's shell for whichever test runs next.
    ZVRouter::setShell(nullptr);
}

TEST(Router, RefusesWhatItDoesNotKnowAndAddressesThatAreNotWebPages) {
    // Types are compared exactly, so " 20" with its leading space is unknown. The type 90 rows
    // have a known type but give no http or https address with a host.
    const Record refused[] = {
        rec("80", "1"),
        rec(nullptr, "1"),
        rec("", "1"),
        rec(" 20", "1"),
        rec("90", "javascript:alert(1)"),
        rec("90", "file:///etc/passwd", Kind::Other, nullptr, nullptr, false),
        rec("90", nullptr, Kind::Other, nullptr, "data:text/html,hi"),
        rec("90", "vantoktv://open?jump_type=90"),
        rec("90", "https:///nohost"),
        rec("90", nullptr, Kind::Other, nullptr, nullptr, false), // neither field
    };
    auto shell = std::make_shared<Shell>();
    ZVRouter::setShell(shell);
    for (const Record &r : refused) {
        SCOPED_TRACE((r.type + QLatin1Char(' ') + r.id + QLatin1Char(' ') + r.address).toStdString());
        ZVRouter::routeWithItem(r);
        // checkJumpItem judges the type alone: it says yes to 90 even when routeWithItem then
        // refuses the address. A true result therefore does not promise that a screen opens.
        EXPECT_EQ(ZVRouter::checkJumpItem(r), r.type == QLatin1String("90"));
    }
    EXPECT_TRUE(shell->pushed.isEmpty());
    EXPECT_TRUE(shell->rooms.isEmpty());

    // Before the shell exists, or while it cannot take a push, nothing happens for any type.
    shell->ready = false;
    // Types 20 and 60 cover both ways into the shell, showLiveRoom and push, so each must ask
    // canRoute first.
    ZVRouter::routeWithItem(rec("20", "1"));
    ZVRouter::routeWithItem(rec("60", "1"));
    ZVRouter::setShell(nullptr);
    ZVRouter::routeWithItem(rec("20", "1"));
    EXPECT_TRUE(shell->pushed.isEmpty());
    EXPECT_TRUE(shell->rooms.isEmpty());
}

TEST(Router, WebAddressRule) {
    const std::pair<const char *, bool> cases[] = {
        {"http://a.example", true},
        {"HTTPS://a.example/x?y=1", true},
        {"https://127.0.0.1:8080/", true},
        {"ftp://a.example", false},
        {"file:///tmp/x", false},
        {"javascript:alert(1)", false},
        {"//a.example/x", false},
        {"a.example", false},
        {"http://", false},
        {" http://a.example", false},
        {"", false},
        {"data:text/html,x", false},
    };
    for (const auto &[address, ok] : cases)
        EXPECT_EQ(ZVWebAddress::isWebAddress(QString::fromUtf8(address)), ok) << address;
}

TEST(Router, JumpItemFieldsAreSetByName) {
    ZVJumpItem item;
    EXPECT_TRUE(item.setValueForKey("jump_type", "20"));
    EXPECT_TRUE(item.setValueForKey("jump_id", "1"));
    EXPECT_TRUE(item.setValueForKey("url", "u"));
    // An unknown key is refused with false and leaves no trace in the JSON checked below.
    EXPECT_FALSE(item.setValueForKey("title", "t"));
    EXPECT_EQ(item.jumpRecordJson(), (QJsonObject{{"jump_type", "20"}, {"jump_id", "1"}, {"url", "u"}}));
    EXPECT_TRUE(item.offersUrl());
}
