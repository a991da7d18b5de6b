/*
 * Sends push payloads to a PushHandler and checks the tips and routes it causes and the system,
 * broadcast and summed counters it keeps. Payloads arrive by direct calls or as notifications
 * posted on the default center, which the handler hears once registered. The last test follows the
 * counters from the badge written when the app resigns, through the saved archive, into a second
 * handler.
 */
#include "PushFixture.h"

#include "app/net/ZVJSONMapper.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"

using namespace pushtest;

namespace {

QVariantMap payload(const QVariantMap &fields) {
    return fields;
}

const QVariantMap kRoomPush{{"jump_type", "20"},
                            {"jump_id", "1001"},
                            {"aps", QVariantMap{{"alert", "主播开播啦"}, {"badge", 1}}},
                            {"notify_sys", 3},
                            {"notify_broadcast", 2}};

} // namespace

TEST_F(PushTest, PayloadTableInAppAndFromOutside) {
    struct Case {
        const char *name;
        QVariantMap payload;
        bool inApp;
        QStringList events;   // after 0.5 s
        QStringList counters; // sys, broadcast, sum
    };
    // An alert in dictionary form gives no tip, but its counters are still taken.
    const QVariantMap alertDictionary{
        {"aps", QVariantMap{{"alert", QVariantMap{{"title", "t"}, {"body", "b"}}}}}, {"notify_sys", 4}};
    const QList<Case> cases{
        {"outside with a room jump", kRoomPush, false, {"route:20/1001"}, {"3", "2", "5"}},
        {"outside without a jump type",
         payload({{"notify_sys", 9}, {"aps", QVariantMap{{"alert", "x"}}}}),
         false,
         {},
         {"1", "1", "2"}},
        {"outside with an empty jump type",
         payload({{"jump_type", ""}, {"notify_sys", 9}}),
         false,
         {},
         {"1", "1", "2"}},
        {"in app with an alert", kRoomPush, true, {"tip:主播开播啦"}, {"3", "2", "5"}},
        {"in app, alert as a dictionary", alertDictionary, true, {}, {"4", "0", "4"}},
        {"in app without the counter keys",
         payload({{"aps", QVariantMap{{"alert", ""}}}}),
         true,
         {},
         {"0", "0", "0"}},
    };
    for (const Case &c : cases) {
        // A new clock for each case, so no time or pending call carries over from the one before.
        ManualClock clock;
        events.clear();
        // Starts from 1, 1, 2, so that counters left alone can be told from counters set to zero.
        handler->handleRedDot(*ZVJSONMapper::modelWithJSON<ZVPushModel>(
            QJsonObject{{"notify_sys", 1}, {"notify_broadcast", 1}}));
        handler->handlePushWith(c.payload, c.inApp);
        if (!c.inApp && !c.events.isEmpty()) {
            clock.advance(0.49);
            EXPECT_TRUE(events.isEmpty()) << c.name; // not before half a second
        }
        // For a routed push this makes 0.51 s in all. The tip of an in-app push has to be there
        // within 0.02 s.
        clock.advance(0.02);
        EXPECT_EQ(events, c.events) << c.name;
        // From outside, a push without a jump type leaves the counters alone, even with notify_sys
        // 9. In app, missing keys count as 0.
        EXPECT_EQ(counters(), c.counters) << c.name;
    }
}

TEST_F(PushTest, CountersAreReplacedAndClearedByKind) {
    handler->handlePushWith(kRoomPush, true);
    EXPECT_EQ(counters(), QStringList({"3", "2", "5"}));
    handler->handlePushWith(payload({{"notify_sys", 1}, {"notify_broadcast", 1}}), true);
    EXPECT_EQ(counters(), QStringList({"1", "1", "2"})); // replaced, not added

    handler->handlePushWith(kRoomPush, true);
    handler->resetRedBadge(ZVRedBadgeTypeSystem);
    EXPECT_EQ(counters(), QStringList({"0", "2", "2"}));
    // 7 is neither kind, so nothing is cleared.
    handler->resetRedBadge(7);
    EXPECT_EQ(counters(), QStringList({"0", "2", "2"}));
    handler->handlePushWith(kRoomPush, true);
    handler->resetRedBadge(ZVRedBadgeTypeBroadcast);
    EXPECT_EQ(counters(), QStringList({"3", "0", "3"}));

    // Bound views hear every change.
    int changes = 0;
    QObject::connect(handler->redNofity(), &ZVRedNotify::notify_sysandbroadcastChanged, [&] { ++changes; });
    handler->resetRedBadge(ZVRedBadgeTypeSystem);
    // The sum falls from 3 to 0 in one step and is announced once.
    EXPECT_EQ(changes, 1);
}

TEST_F(PushTest, InAppMessageExtrasSetTheCountersOnly) {
    // Subscribes the handler, without which the posts below would not reach it.
    handler->registerNotification();
    NotificationCenter::defaultCenter().post(
        PushClient::kNetworkDidReceiveMessageNotification, nullptr,
        {{"content", "c"},
         {"extras", QVariantMap{{"notify_sys", 6}, {"jump_type", "20"}, {"jump_id", "1"}}}});
    ManualClock clock;
    clock.advance(1);
    // The missing broadcast count is taken as 0. The jump in the extras causes no route.
    EXPECT_EQ(counters(), QStringList({"6", "0", "6"}));
    EXPECT_TRUE(events.isEmpty());
    // A message without extras builds nothing.
    NotificationCenter::defaultCenter().post(PushClient::kNetworkDidReceiveMessageNotification, nullptr,
                                             {{"content", "c"}});
    EXPECT_EQ(counters(), QStringList({"6", "0", "6"}));
}

TEST_F(PushTest, CountersSurviveARestartAndAPushBeforeActivationIsNotLost) {
    handler->registerPushService({});
    handler->handlePushWith(kRoomPush, true);
    NotificationCenter::defaultCenter().post("UIApplicationWillResignActiveNotification");
    // The badge is the sum, 3 + 2.
    EXPECT_EQ(events.last(), "badge:5");
    EXPECT_EQ(PushClient::shared().badge(), 5);
    EXPECT_EQ(counters(), QStringList({"3", "2", "5"})); // resigning clears nothing
    // Saving finishes in the background, so the new handler could otherwise read the archive too
    // early.
    ZVUtil::waitForPendingSaves();

    // A new process: the counters are back before the first activation...
    handler.reset();
    PushClient::shared().resetForTesting();
    handler = makeHandler();
    // A new handler starts at zero. Registering the push service is what reads the archive.
    EXPECT_EQ(counters(), QStringList({"0", "0", "0"}));
    handler->registerPushService({});
    EXPECT_EQ(counters(), QStringList({"3", "2", "5"}));

    // ...and a push opened from outside just before the app becomes active keeps its values.
    handler->handlePushWith(
        payload({{"jump_type", "20"}, {"jump_id", "9"}, {"notify_sys", 7}, {"notify_broadcast", 1}}), false);
    NotificationCenter::defaultCenter().post("UIApplicationDidBecomeActiveNotification");
    // Activation must not restore again after registering, or the saved 3 and 2 would overwrite
    // this push.
    EXPECT_EQ(counters(), QStringList({"7", "1", "8"}));

    // A handler that never registered restores at its first activation; a damaged archive
    // gives zeros.
    handler.reset();
    ZVUtil::setPref(QByteArray("{not an archive"), PushHandler::kRedNotifyPreferenceKey);
    handler = makeHandler();
    // Sets a count of 2 first, so the zeros below show that activation replaced it.
    handler->handleRedDot(*ZVJSONMapper::modelWithJSON<ZVPushModel>(QJsonObject{{"notify_sys", 2}}));
    handler->appBecomeActive();
    EXPECT_EQ(counters(), QStringList({"0", "0", "0"}));
}
