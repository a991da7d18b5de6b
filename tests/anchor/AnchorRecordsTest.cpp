// The anchor records, the view model against the stand-in service, and the follow button.
#include "AnchorFixture.h"
#include "NetworkWait.h"

#include "app/net/ZVJSONMapper.h"
#include "app/session/AnchorItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/AlertView.h"
#include "player/RoomScreenState.h"
#include "usercentre/AnchorViewModel.h"
#include "usercentre/ZVFollowButton.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVShareModel.h"

#include <QJsonArray>
#include <QJsonDocument>

using anchortest::AppFixture;

namespace {

// Goes through the app's own mapper, as a service answer does. Text that does not parse gives an
// empty object, so a typo in a literal shows up as default values and not as an error.
std::shared_ptr<AnchorItem> anchorFrom(const char *json) {
    return ZVJSONMapper::modelWithJSON<AnchorItem>(QJsonDocument::fromJson(json).object());
}

// Fills only what the follow logic reads; the count is unsigned, as in the record itself.
std::shared_ptr<AnchorItem> anchorWithId(const QString &id, bool followed = false, quint64 count = 0) {
    auto a = std::make_shared<AnchorItem>();
    a->setId(id);
    a->setFollowed(followed);
    a->setFollow_number(count);
    return a;
}

} // namespace

TEST(AnchorRecords, MappingTable) {
    const auto a = anchorFrom(R"({"acc_id":"7","id":"9","master_id":"m7","nick_name":"凌霜","followed":"1",
        "caution":0,"vdo_status":"1","follow_number":"-5","room_id":"12abc","room_detail":null,
        "playlist":[{"game_name":"英雄联盟","ios_url":"http://x/y","jump_type":"50","jump_id":"1"},"junk"]})");
    // The literal holds both "acc_id" and "id", and acc_id wins: 7, not 9.
    EXPECT_EQ(a->id(), "7");
    EXPECT_EQ(a->master_id(), "m7");
    // Flags are read from text and from numbers alike: "1" gives true here and 0 gives false in
    // the next line.
    EXPECT_TRUE(a->followed());
    EXPECT_FALSE(a->caution());
    EXPECT_EQ(a->follow_number(), 0u); // a negative count is clamped
    EXPECT_TRUE(a->room_detail().isNull());
    // The list in the literal has two entries. The one that is plain text is dropped and the
    // object next to it is kept.
    ASSERT_EQ(a->playlist().size(), 1);
    EXPECT_EQ(a->playlist().first()->game_name(), "英雄联盟");
    EXPECT_EQ(a->playlist().first()->jump_id(), "1");
    // A value that is not a list at all gives an empty playlist, so callers can loop over it
    // without a check.
    EXPECT_TRUE(anchorFrom(R"({"acc_id":"7","playlist":"none"})")->playlist().isEmpty());
    // The ceiling is the largest signed 64-bit value although the field is unsigned, the same
    // limit that movedCount keeps below.
    EXPECT_EQ(anchorFrom(R"({"follow_number":"18446744073709551615000"})")->follow_number(),
              quint64(std::numeric_limits<qint64>::max())); // saturated, never wrapped

    const struct {
        const char *json;
        bool living, anchor;
    } states[] = {
        {R"({"vdo_status":1,"room_id":"12"})", true, true},
        {R"({"vdo_status":"1","room_id":"12abc"})", true, true},
        {R"({"vdo_status":2,"room_id":"0"})", false, false},
        {R"({"vdo_status":0,"room_id":""})", false, false},
        {R"({"vdo_status":"x"})", false, false},
    };
    // A status of "1" counts as 1, and room id "12abc" still makes an anchor. The rows with "0",
    // an empty or a missing room id do not.
    for (const auto &c : states) {
        EXPECT_EQ(anchorFrom(c.json)->isLiving(), c.living) << c.json;
        EXPECT_EQ(anchorFrom(c.json)->isAnchor(), c.anchor) << c.json;
    }

    // Equal by a present id only.
    EXPECT_TRUE(anchorWithId("7", false, 1)->isEqual(anchorWithId("7", true, 99).get()));
    EXPECT_FALSE(anchorWithId("7")->isEqual(anchorWithId("8").get()));
    EXPECT_FALSE(anchorWithId({})->isEqual(anchorWithId({}).get()));
}

TEST(AnchorRecords, FollowerCountMovesSignedAndNeverBelowZero) {
    const struct {
        quint64 count;
        bool followed;
        quint64 expected;
    } cases[] = {{0, false, 0},
                 {1, false, 0},
                 {0, true, 1},
                 {41, true, 42},
                 {quint64(-1), true, quint64(std::numeric_limits<qint64>::max())}};
    // Following adds one and unfollowing takes one away: 41 becomes 42 and 1 becomes 0. The count
    // is unsigned, so 0 - 1 would wrap to a huge number and has to stay 0. At the top, quint64(-1)
    // comes down to the signed maximum.
    for (const auto &c : cases)
        EXPECT_EQ(AnchorFollow::movedCount(c.count, c.followed), c.expected) << c.count << c.followed;
}

class AnchorService : public AppFixture {};

TEST_F(AnchorService, LoadCompletesOnceAndEmptyIdSendsNothing) {
    int calls = 0;
    std::optional<ZVError> last;
    // All the view models below share this callback, so the count runs on through the test: 0 for
    // the empty id, 1 for the known anchor, 2 for the unknown one, still 2 for the deleted model,
    // 3 for the share.
    auto done = [&](const std::optional<ZVError> &e) {
        ++calls;
        last = e;
    };

    AnchorViewModel empty({});
    empty.loadDataWith(done);
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sent("/api/master/info"), 0);

    AnchorViewModel known(QStringLiteral("20001"));
    known.loadDataWith(done);
    waitAnswered("/api/master/info");
    // The client may take a moment longer than the stand-in to handle the answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 5000));
    EXPECT_FALSE(last.has_value());
    ASSERT_TRUE(known.item());
    EXPECT_EQ(known.item()->id(), "20001");
    EXPECT_TRUE(known.item()->isLiving());
    EXPECT_FALSE(known.item()->followed());
    const auto params = server.requestLog().entries("/api/master/info").first().params;
    EXPECT_EQ(params.value("acc_id").toString(), "20001");
    // The same id is sent under both names.
    EXPECT_EQ(params.value("master_id").toString(), "20001");

    AnchorViewModel unknown(QStringLiteral("424242"));
    unknown.loadDataWith(done);
    waitAnswered("/api/master/info", 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 5000));
    // A failed load calls back as well, once and with an error, and leaves the model without a
    // record.
    EXPECT_TRUE(last.has_value());
    EXPECT_FALSE(unknown.item());

    // An answer that arrives after its view model is gone does nothing.
    auto *gone = new AnchorViewModel(QStringLiteral("20002"));
    gone->loadDataWith(done);
    // Deleted before the event loop runs again, so the answer is sure to find its view model gone.
    // The service still logs the request, which makes it the third on this path.
    delete gone;
    waitAnswered("/api/master/info", 3);
    EXPECT_EQ(calls, 2);

    known.fetchShareInfo(QStringLiteral("20001"), done);
    waitAnswered("/api/share");
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 3; }, 5000));
    ASSERT_TRUE(known.shareModel());
    EXPECT_EQ(known.shareModel()->type(), "2");
    EXPECT_TRUE(known.shareModel()->url().endsWith("/share/anchor/20001"));
}

TEST_F(AnchorService, StandInFollowIsIdempotentNeedsATokenAndMovesTheCount) {
    auto button = std::make_unique<ZVFollowButton>();
    // Logged out the stand-in refuses, whatever the client does.
    auto refused = std::make_shared<int>(0);
    // The counter is held by a shared pointer copied into the callback, so an answer that comes
    // after the test has given up still writes to valid memory.
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        "/member/friends/follow", ZVRequestMethodPOST, {{"follow_id", "20003"}}, [](const auto &) {},
        [refused](const ZVError &) { ++*refused; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return *refused == 1; }, 10000));

    logIn();
    AnchorViewModel vm(QStringLiteral("20003"));
    // Sends a new request each time and waits for it, so the record returned shows the service's
    // present state and not a count the client worked out.
    auto load = [&] {
        bool done = false;
        vm.loadDataWith([&](const auto &) { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return vm.item();
    };
    const quint64 before = load()->follow_number();
    for (int i = 0; i < 2; ++i) // following twice counts once
        ZVHTTPAPIManager::manager().sendRequestWithPath("/member/friends/follow", ZVRequestMethodPOST,
                                                        {{"follow_id", "20003"}}, {}, {});
    // Three answers: the refused call made while logged out is logged on the same path as the two
    // follows.
    waitAnswered("/member/friends/follow", 3);
    auto after = load();
    EXPECT_TRUE(after->followed());
    EXPECT_TRUE(after->caution());
    EXPECT_EQ(after->follow_number(), before + 1);
}

TEST_F(AnchorService, FollowButtonLoggedOutRaisesTheLoginOverTheRootAndSendsNothing) {
    // The flag lives in shared state that outlasts a test, so it is cleared before the click and
    // again at the end.
    RoomScreenState::shared().setLoginPanelUp(false);
    ZVFollowButton button;
    button.setAnchorItem(anchorWithId("20001"));
    button.selfClick();
    clock.advance(1);
    EXPECT_TRUE(RoomScreenState::shared().isLoginPanelUp());
    // The tab bar controller is the window's root, so finding the panel there shows that the login
    // was not presented from some inner screen.
    EXPECT_TRUE(qobject_cast<ZVLoginPanelViewController *>(tabs->presentedViewController()));
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(sent("/member/friends/follow"), 0);
    tabs->dismissViewControllerAnimated(false); // the login sheet goes with the test
    clock.advance(1);
    RoomScreenState::shared().setLoginPanelUp(false);
}

TEST_F(AnchorService, FollowButtonBusyUnfollowAlertAnnouncementAndRebinding) {
    logIn();
    const auto seven = anchorWithId("20001", false, 0);
    const auto eight = anchorWithId("20002", false, 5);
    ZVFollowButton first, sameAnchor, other;
    first.setAnchorItem(seven);
    // A separate object with the same id, so its button can follow the change only by comparing
    // ids.
    sameAnchor.setAnchorItem(anchorWithId("20001")); // another record of the same anchor
    other.setAnchorItem(eight);

    first.selfClick();
    first.selfClick(); // busy: ignored
    EXPECT_TRUE(first.isBusying());
    waitAnswered("/member/friends/follow");
    EXPECT_EQ(sent("/member/friends/follow"), 1);
    EXPECT_FALSE(first.isBusying());
    EXPECT_TRUE(first.isFollowed());
    EXPECT_EQ(first.currentTitle(), "已关注");
    // The count moves from 0 to 1 on the client's own record, without loading the anchor again.
    EXPECT_EQ(seven->follow_number(), 1u);
    EXPECT_TRUE(sameAnchor.isFollowed()); // redrawn from the announcement
    // The button takes over the announced record itself, not just its flag: both buttons now point
    // to the same object, so later changes reach them together.
    EXPECT_EQ(sameAnchor.anchorItem(), seven);
    EXPECT_FALSE(other.isFollowed());

    // Unfollow asks first; "不取消" sends nothing, "取消关注" sends.
    first.selfClick();
    ASSERT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
    // Button 0 keeps the follow and button 1 ends it.
    ui::AlertBase::visibleAlerts().first()->clickButtonAtIndex(0);
    clock.advance(1);
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(sent("/api/user/delfollow"), 0);
    // Sets the count to 0 while the anchor is still followed, so the coming unfollow has nothing
    // to subtract from.
    seven->setFollow_number(0);
    first.selfClick();
    ASSERT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
    ui::AlertBase::visibleAlerts().first()->clickButtonAtIndex(1);
    waitAnswered("/api/user/delfollow");
    EXPECT_FALSE(first.isFollowed());
    EXPECT_EQ(seven->follow_number(), 0u); // not wrapped round

    // A button rebound while its call runs leaves its new anchor's look alone; the record the
    // call was made for still changes.
    first.selfClick();
    // Rebound before the event loop can deliver the answer, so the button shows 20002 when the
    // follow of 20001 comes back.
    first.setAnchorItem(eight);
    waitAnswered("/member/friends/follow", 2);
    EXPECT_TRUE(seven->followed());
    EXPECT_FALSE(first.isFollowed());
    // The answer to the old record's call must not leave the rebound button busy, or it would
    // ignore later taps.
    EXPECT_FALSE(first.isBusying());

    // Nothing is sent for a record without an id.
    ZVFollowButton idless;
    idless.setAnchorItem(anchorWithId({}));
    idless.selfClick();
    ASSERT_TRUE(zorvtest::repliesHandled());
    // Still the two follows of 20001 from above, so the record without an id added none.
    EXPECT_EQ(sent("/member/friends/follow"), 2);
    EXPECT_FALSE(idless.isBusying());
}
