#include "GiftFixture.h"
#include "NetworkWait.h"

#include "app/net/ZVJSONMapper.h"
#include "interaction/reward/RoomConfigModel.h"
#include "interaction/reward/WatchingRewardModel.h"
#include "interaction/reward/ZVWatchingRewardView.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/FrameBeat.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/StepsDrawnAlone.h"
#include "platform/ui/views/View.h"

#include <QPaintEvent>
#include <QScreen>

#include <functional>

using namespace gifttest;

namespace {

std::shared_ptr<WatchingRewardModel> status(bool enable, qint64 wait, qint64 value = 7) {
    return ZVJSONMapper::modelWithJSON<WatchingRewardModel>(QJsonObject{
        {"enable", enable}, {"next_time", 1000 + wait}, {"reward_value", value}, {"server_time", 1000}});
}

const QString kClaim = QStringLiteral("/live/room/gainWatchingReward");

} // namespace

TEST(WatchingRewardModelTest, KeysOfTheService) {
    const auto model = status(true, 125, 9);
    EXPECT_TRUE(model->watchingRewardEnable());
    EXPECT_EQ(model->watchingRewardNextTime(), 1125);
    EXPECT_EQ(model->watchingRewardValue(), 9);
    EXPECT_EQ(model->watchingRewardServerTime(), 1000);
    const auto config = RoomConfigModel::modelWithJSON(
        QJsonObject{{"watchingReward", QJsonObject{{"enable", true}, {"interval", 300}, {"value", 20}}}});
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->watchingRewardEnable());
    EXPECT_EQ(config->watchingRewardInterval(), 300);
    EXPECT_EQ(config->watchingRewardValue(), 20);
    EXPECT_EQ(ZVWatchingRewardView::countdownText(125), "02:05");
    EXPECT_EQ(ZVWatchingRewardView::countdownText(6001), "100:01");
    EXPECT_DOUBLE_EQ(ZVWatchingRewardView::shakeAngle(0), 0.06);
    EXPECT_DOUBLE_EQ(ZVWatchingRewardView::shakeAngle(0.125), -0.06);
    EXPECT_DOUBLE_EQ(ZVWatchingRewardView::shakeAngle(0.25), 0.06);
}

class RewardFixture : public GiftFixture {
protected:
    void SetUp() override {
        GiftFixture::SetUp();
        view = new ZVWatchingRewardView;
        view->setRoomID("10001");
    }
    void TearDown() override {
        delete view;
        GiftFixture::TearDown();
    }
    QString text() const { return view->countDownLable()->text(); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            clock->advance(1.0);
    }
    // A claim's reply has come and the bonus jump is over.
    void settleClaim() {
        EXPECT_TRUE(zorvtest::repliesHandled());
        for (int i = 0; i < 8; ++i) {
            clock->advance(0.1);
            QCoreApplication::processEvents();
        }
    }
    ZVWatchingRewardView *view = nullptr;
};

TEST_F(RewardFixture, CountdownsByTheirWaits) {
    struct Row {
        const char *what;
        std::shared_ptr<WatchingRewardModel> model;
        QStringList texts; // at the first tick and the ones after
        bool claimableAtEnd;
    } rows[] = {
        {"125 s", status(true, 125), {"02:05", "02:04", "02:03"}, false},
        {"a wait of 0", status(true, 0), {"领取", "领取"}, true},
        {"past the time", status(true, -30), {"领取"}, true},
        {"disabled", status(false, 125), {"已领完", "已领完"}, false},
        {"no state", nullptr, {"已领完"}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        view->setConfigModel(row.model);
        view->startService();
        QStringList seen{text()};
        for (int i = 1; i < row.texts.size(); ++i) {
            tick();
            seen << text();
        }
        EXPECT_EQ(seen, row.texts);
        EXPECT_EQ(view->isEnableInteractive(), row.claimableAtEnd);
        EXPECT_EQ(view->isShaking(), row.claimableAtEnd);
        EXPECT_EQ(DelayedCalls::pendingCount(view) > 0, row.model && row.model->watchingRewardEnable());
    }
    // 125 s end at "00:01", and "领取" with the shake at the tick after.
    view->setConfigModel(status(true, 125));
    view->startService();
    tick(124);
    EXPECT_EQ(text(), "00:01");
    EXPECT_FALSE(view->isShaking());
    tick();
    EXPECT_EQ(text(), "领取");
    EXPECT_TRUE(view->isShaking());
    view->stopService();
    EXPECT_FALSE(view->isShaking());
    EXPECT_EQ(DelayedCalls::pendingCount(view), 0);
}

// Taps: nobody logged in, while counting, claiming once however often tapped, failure.
TEST_F(RewardFixture, TapsAndClaims) {
    control("/sandbox/reward/reset");
    control("/sandbox/reward/schedule",
            QJsonObject{{"schedule", QJsonArray{QJsonObject{{"wait", 0}, {"value", 7}},
                                                QJsonObject{{"wait", 100}, {"value", 9}}}}});
    service.server.requestLog().clear();

    // Logged out: portrait raises nothing without a room screen; landscape asks the player to
    // turn and log in. Neither claims.
    int loginAsked = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer,
                                                    ZVWatchingRewardView::kShowPortraitThenLoginNotification,
                                                    [&](const Notification &) { ++loginAsked; });
    view->setConfigModel(status(true, 0));
    view->startService();
    for (qint64 look : {0, 2}) {
        view->setUIStatus(look);
        view->rewardBtn()->click();
    }
    EXPECT_EQ(loginAsked, 1);
    EXPECT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(service.server.requestLog().count(kClaim), 0);

    const QString me = logInSampleUser();
    view->setUIStatus(0);
    // Counting: the time left, nothing sent.
    view->setConfigModel(status(true, 125));
    view->startService();
    view->rewardBtn()->click();
    EXPECT_EQ(toastCount("还有02:04可以领取Zorv毛"), 1);

    // Claimable: two taps make one claim; the toast names the value just claimed; the next
    // countdown comes from the reply.
    Outcome entered;
    ASSERT_TRUE(loadRoom("10001"));
    model().receiptEnterRoomService(entered.completion());
    ASSERT_TRUE(entered.wait());
    view->setConfigModel(ZVJSONMapper::modelWithJSON<WatchingRewardModel>(
        model().roomAuthorityModel()->watching_reward_status()));
    view->startService();
    ASSERT_TRUE(view->isEnableInteractive());
    const qint64 coin = currentUser()->coin();
    view->rewardBtn()->click();
    view->rewardBtn()->click();
    ASSERT_TRUE(service.server.requestLog().waitFor(kClaim));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastCount("已领取7Zorv毛") == 1; }, 5000));
    settleClaim();
    EXPECT_EQ(service.server.requestLog().count(kClaim), 1);
    EXPECT_EQ(currentUser()->coin(), coin + 7);
    EXPECT_EQ(storedUser(me)->coin, coin + 7);
    EXPECT_EQ(text().left(3), "01:");
    EXPECT_FALSE(view->isEnableInteractive());

    // A refused claim: its message, and still claimable.
    view->setConfigModel(status(true, 0));
    view->startService();
    control("/sandbox/fault",
            QJsonObject{{"path", kClaim}, {"kind", "envelope"}, {"code", 131009}, {"message", "领取失败"}});
    view->rewardBtn()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastCount("领取失败") == 1; }, 5000));
    EXPECT_TRUE(view->isEnableInteractive());
    EXPECT_FALSE(view->isRequesting());
    tick();
    EXPECT_TRUE(view->isShaking());

    // A reply that comes after the room was left changes nothing.
    control("/sandbox/gift/after", QJsonObject{{"path", kClaim}, {"kind", "slow"}, {"ms", 300}});
    control("/sandbox/reward/reset", QJsonObject{{"user_id", me}});
    const int claimedToasts = toastCount("已领取7Zorv毛");
    view->rewardBtn()->click();
    view->stopService();
    ASSERT_TRUE(zorvtest::repliesHandled()); // the late reply has come
    EXPECT_EQ(toastCount("已领取7Zorv毛"), claimedToasts);
    EXPECT_EQ(text(), "领取");

    // The day is over: "已领完"; a tap gives the time left, 00:00.
    view->setConfigModel(status(false, 0));
    view->startService();
    EXPECT_EQ(text(), "已领完");
    view->rewardBtn()->click();
    EXPECT_EQ(toastCount("还有00:00可以领取Zorv毛"), 1);
}

namespace {

// A parent that notes where it was repainted.
class PaintRecorder : public ui::View {
public:
    using ui::View::View;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override {
        painted += event->region();
        ui::View::paintEvent(event);
    }
};

// The reward shaking at its portrait place in a white phone window.
class ShakeFixture : public RewardFixture {
protected:
    void SetUp() override {
        RewardFixture::SetUp();
        window.setBackgroundColor(Qt::white);
        ui::addSubview(&window, view);
        ui::setFrame(view, place);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view->setConfigModel(status(true, 0));
        view->startService();
    }
    void TearDown() override {
        ui::removeFromSuperview(view); // the base deletes it
        RewardFixture::TearDown();
    }
    PaintRecorder window{QRectF(0, 0, 375, 667)};
    const QRectF place{325, 543, ZVWatchingRewardView::kWidth, ZVWatchingRewardView::kHeight};
};

} // namespace

// The shake repaints its own small area in steps of about a pixel, and stands still wherever
// nobody can see it: hidden, faded out, covered by an opaque view, off the window; it moves again
// as soon as it can be seen.
TEST_F(ShakeFixture, TheShakeIsDrawnOnlyWhereItCanBeSeen) {
    ASSERT_TRUE(view->isShaking());
    EXPECT_TRUE(view->isShakeRepainting());
    // On the movers' frames, at a video's picture rate: not a frame every 16 ms.
    EXPECT_GE(view->shakeStepSeconds(), 0.03);
    EXPECT_LE(view->shakeStepSeconds(), 0.034);

    // A tap anywhere on it reaches the button under the shake.
    EXPECT_EQ(window.childAt(place.center().toPoint()), view->rewardBtn());

    QTest::qWait(40);
    window.painted = QRegion();
    const qint64 alone = view->shakeStepsDrawnAlone();
    for (int i = 0; i < 10; ++i) {
        clock->advance(view->shakeStepSeconds());
        QTest::qWait(int(view->shakeStepSeconds() * 1000) + 5);
    }
    // Over the still window each step goes to the screen by itself, as Qt would have painted it.
    EXPECT_GE(view->shakeStepsDrawnAlone() - alone, 8) << "the shake moved";
    EXPECT_TRUE(window.painted.isEmpty()) << "the window under it was repainted";
    const QRect at = place.toAlignedRect();
    EXPECT_EQ(
        window.screen()->grabWindow(window.winId()).toImage().copy(at).convertToFormat(QImage::Format_RGB32),
        window.grab().toImage().copy(at).convertToFormat(QImage::Format_RGB32));
    // What Qt repaints of it (here, after the grab) stays within its own area.
    window.painted = QRegion();
    for (int i = 0; i < 4; ++i) {
        clock->advance(view->shakeStepSeconds());
        QTest::qWait(int(view->shakeStepSeconds() * 1000) + 5);
    }
    EXPECT_FALSE(window.painted.isEmpty());
    EXPECT_TRUE(at.contains(window.painted.boundingRect())) << "repainted beyond the reward's own area";

    ui::View *cover = nullptr;
    struct Way {
        const char *what;
        std::function<void()> unseen, seen;
    } ways[] = {
        {"hidden", [&] { view->setHidden(true); }, [&] { view->setHidden(false); }},
        {"faded out", [&] { ui::setAlpha(view, 0); }, [&] { ui::setAlpha(view, 1); }},
        {"covered",
         [&] {
             cover = new ui::View(QRectF(0, 300, 375, 367), &window);
             cover->setBackgroundColor(Qt::black);
             cover->show();
         },
         [&] { delete cover; }},
        {"off the window", [&] { ui::setFrame(view, place.translated(100, 0)); },
         [&] { ui::setFrame(view, place); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        way.unseen();
        for (int i = 0; i < 3; ++i) {
            clock->advance(view->shakeStepSeconds());
            QTest::qWait(int(view->shakeStepSeconds() * 1000) + 5);
        }
        EXPECT_FALSE(view->isShakeRepainting());
        EXPECT_TRUE(view->isShaking()) << "still claimable";
        way.seen();
        QTRY_VERIFY_WITH_TIMEOUT(view->isShakeRepainting(), 2000);
    }
    view->stopService();
    EXPECT_FALSE(view->isShakeRepainting());
}

namespace {

// Counts the passes that repaint a window and send it to the screen.
class PassCounter : public QObject {
public:
    explicit PassCounter(QWidget *window) { window->installEventFilter(this); }
    int passes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        passes += event->type() == QEvent::UpdateRequest;
        return false;
    }
};

} // namespace

// While a video plays, the shake moves in the video's own repaints: one pass a picture, never a
// pass of its own between them; when the pictures stop it steps on its own again.
TEST_F(ShakeFixture, TheShakeMovesWithAPlayingVideosPictures) {
    auto *video = new ui::View(QRectF(0, 0, 375, 211), &window);
    video->setBackgroundColor(Qt::black);
    video->show();
    ASSERT_TRUE(view->isShakeRepainting());
    EXPECT_FALSE(view->isShakeOnBeat());

    // 25 pictures a second, each a repaint of the video and a beat.
    const auto picture = [&] {
        clock->advance(0.04);
        video->update();
        ui::FrameBeat::shared().beat();
        QTest::qWait(5); // the shake's own steps would come every 25 ms or so
    };
    // The beat is judged on the last few pictures' spacing.
    for (int i = 0; i < 5; ++i)
        picture();
    EXPECT_TRUE(view->isShakeOnBeat());
    PassCounter counter(&window);
    window.painted = QRegion();
    constexpr int kPictures = 30;
    for (int i = 0; i < kPictures; ++i)
        picture();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->isShakeOnBeat());
    EXPECT_LE(counter.passes, kPictures) << "the shake repainted between the pictures";
    EXPECT_TRUE(window.painted.intersects(place.toAlignedRect())) << "the shake moved";

    // The pictures stop (a stall, a pause): the shake goes on by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!view->isShakeOnBeat(), 2000);
    EXPECT_TRUE(view->isShakeRepainting());

    // Pictures too far apart for the motion (a video of 12 a second): the shake leaves their beat
    // as they slow, though they keep coming.
    for (int i = 0; i < 5; ++i)
        picture();
    ASSERT_TRUE(view->isShakeOnBeat());
    for (int i = 0; i < 4; ++i) {
        clock->advance(0.08);
        video->update();
        ui::FrameBeat::shared().beat();
        QTest::qWait(5);
    }
    EXPECT_FALSE(view->isShakeOnBeat());
    EXPECT_TRUE(view->isShakeRepainting());
    view->stopService();
    EXPECT_FALSE(view->isShakeRepainting());
}

// Stepping on its own (before the first pictures, or after a stall), the shake paints each step
// the moment it comes, so a picture seldom finds a step left to paint: it still takes up the
// picture's beat, instead of going on with a pass of its own between the pictures.
TEST_F(ShakeFixture, TheShakeTakesUpTheBeatOfSteadyPictures) {
    auto *video = new ui::View(QRectF(0, 0, 375, 211), &window);
    video->setBackgroundColor(Qt::black);
    video->show();
    ASSERT_TRUE(view->isShakeRepainting());
    // Time moves, the shake's own timer paints the step it reached, then the picture comes.
    const auto picture = [&] {
        clock->advance(0.04);
        QTest::qWait(30);
        video->update();
        ui::FrameBeat::shared().beat();
    };
    for (int i = 0; i < 8; ++i)
        picture();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->isShakeOnBeat()) << "went on stepping between the pictures";
    PassCounter counter(&window);
    constexpr int kPictures = 10;
    for (int i = 0; i < kPictures; ++i)
        picture();
    QCoreApplication::processEvents();
    EXPECT_LE(counter.passes, kPictures + 1) << "the shake repainted between the pictures";
}

// While a video's pictures are drawn alone elsewhere in the window, the shake's steps join their
// draws: no repaint at all, neither on the pictures' beat nor between them.
TEST_F(ShakeFixture, TheShakeGoesToTheScreenWithPicturesDrawnAloneElsewhere) {
    const QRect video(0, 0, 375, 211);
    ASSERT_TRUE(view->isShakeRepainting());
    qint64 joined = 0;
    const auto picture = [&] {
        clock->advance(0.04);
        for (ui::StepsDrawnAlone *steps : ui::FrameBeat::shared().beatGathering(&window, video)) {
            steps->drawNow(); // as the video's own draw would, with its picture
            ++joined;
        }
        QTest::qWait(5);
    };
    for (int i = 0; i < 5; ++i)
        picture();
    EXPECT_TRUE(view->isShakeOnBeat());
    PassCounter counter(&window);
    joined = 0;
    const qint64 alone = view->shakeStepsDrawnAlone();
    for (int i = 0; i < 30; ++i)
        picture();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.passes, 0) << "repainted";
    EXPECT_GE(joined, 20) << "the shake moved with the pictures";
    EXPECT_EQ(view->shakeStepsDrawnAlone() - alone, joined) << "stepped between the pictures";
}
