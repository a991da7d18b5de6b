// The live room walked with the finger in the window a user sees, as a tab screen's room: a line
// typed and sent, a gift sent with its flash, the watching reward over the video and each bar
// button pressed, also when the program handles the press late. After each walk nothing is left
// over the window and a tab tap switches tabs.

#include "RoomScreenFixture.h"

#include "tests/ui/Finger.h"

#include "interaction/gift/GiftFlashPanelView.h"
#include "interaction/gift/GiftFlashView.h"
#include "interaction/gift/GiftPortraitCell.h"
#include "interaction/gift/ZVGiftPanelFootView.h"
#include "interaction/gift/ZVGiftRoomHooks.h"
#include "interaction/gift/ZVPortraitGiftView.h"
#include "interaction/keyboard/ChatToolBar.h"
#include "interaction/keyboard/LandscapeChatKeyBoard.h"
#include "interaction/reward/ZVWatchingRewardView.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarController.h"
#include "player/QVPlayerControlView.h"
#include "player/SourcequalityView.h"
#include "room/ZVLivingRoomHooks.h"

using namespace roomtest;

namespace {

class RoomWalk : public RoomScreen {
protected:
    void SetUp() override {
        m_hooks = ZVLivingRoomHooks::shared();
        installGiftRoomHooks();
        RoomScreen::SetUp();
        top = ui::Screen::mainScreen().window();
    }
    void TearDown() override {
        RoomScreen::TearDown();
        ZVLivingRoomHooks::shared() = m_hooks;
    }
    ui::ViewController *makeRoot() override {
        tabs = new ui::TabBarController;
        auto *first = new RoomRootScreen;
        first->setTitle(QStringLiteral("直播"));
        auto *second = new RoomRootScreen;
        second->setTitle(QStringLiteral("我的"));
        tabs->setViewControllers({first, second});
        return tabs;
    }

    // The middle of a widget in the phone window.
    QPointF at(const QWidget *w) const { return top->mapFromGlobal(w->mapToGlobal(w->rect().center())); }
    Finger finger() { return Finger(top, clock.get()); }
    void tap(const QWidget *w) {
        finger().tap(at(w));
        QCoreApplication::processEvents();
    }
    // Whether a press at the middle of `w` reaches it: nothing lies over it.
    bool reachable(const QWidget *w) const {
        const QPoint p = at(w).toPoint();
        for (QWidget *hit = top->childAt(p); hit; hit = hit->parentWidget())
            if (hit == w)
                return true;
        return false;
    }
    // A room with a playing stream (10001's prefers landscape, 10013's portrait), its bars shown and
    // its reward in place.
    ZVLivingRoomViewController *openPlayingRoom(
        const QString &roomId = QStringLiteral("10001"),
        RoomScreenState::StreamOrientation orientation = RoomScreenState::StreamOrientation::Landscape) {
        ZVLivingRoomViewController *room = open(roomId);
        if (!room)
            return nullptr;
        const RoomScreenState &state = RoomScreenState::shared();
        QVPlayerView *player = room->playerView();
        const bool ready = QTest::qWaitFor(
            [&] {
                return player->state() == QVPlayerView::StatePlaying &&
                       state.streamOrientation() == orientation && room->rewardView() &&
                       service.relay->memberCount("chat" + roomId) == 1;
            },
            15000);
        animateFor(0.6);
        // Inputs take the focus only in the active window.
        ui::Screen::mainScreen().activateWindow();
        (void)QTest::qWaitForWindowActive(&ui::Screen::mainScreen(), 2000);
        return ready ? room : nullptr;
    }
    // The user leaves with the back button; nothing stays over the window and the tabs answer.
    void leaveAndSwitchTabs(ZVLivingRoomViewController *room) {
        QPointer<ZVLivingRoomViewController> guard(room);
        QVPlayerView *player = room->playerView();
        if (ui::isLandscape(ui::Application::shared().statusBarOrientation())) {
            tap(player->controlView()->backBtn()); // back to portrait first
            animateFor(0.6);
        }
        tap(player->controlView()->backBtn());
        animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || guard->isQuit(); }, 2000));
        EXPECT_TRUE(ui::AlertBase::visibleAlerts().isEmpty());
        EXPECT_EQ(tabs->presentedViewController(), nullptr);
        const int other = 1 - tabs->selectedIndex();
        const QRectF item = tabs->tabBar()->itemRect(other);
        finger().tap(top->mapFromGlobal(tabs->tabBar()->mapToGlobal(item.center().toPoint())));
        EXPECT_EQ(tabs->selectedIndex(), other) << "a tab tap reaches the tab bar";
    }
    // Above the bottom bar, below the status view's place, right of the middle: the overlay itself.
    static QPoint bareVideo(const QWidget *player) {
        return QPoint(player->width() / 2 + 60, player->height() - 60);
    }
    // The bars shown or hidden as a tap on bare video leaves them.
    void tapBareVideo(QVPlayerView *player) {
        const QPointF p = top->mapFromGlobal(player->mapToGlobal(bareVideo(player)));
        finger().tap(p);
        animateFor(0.6);
    }

    QWidget *top = nullptr;
    ui::TabBarController *tabs = nullptr;

private:
    ZVLivingRoomHooks m_hooks;
};

} // namespace

// A line typed and sent: the keyboard brings the list over the video and the list's tap lowers
// it; the reward stays over the list, and over the full-screen video it hides and shows with the
// bars.
TEST_F(RoomWalk, ALineSentLeavesTheRewardShowingWithTheBars) {
    logInSampleUser();
    ZVLivingRoomViewController *room = openPlayingRoom();
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    QWidget *reward = room->rewardView();
    EXPECT_EQ(reward->parentWidget(), room->view());
    EXPECT_EQ(ui::frame(reward), QRectF(375 - 2 - 48, 667 - 70 - 54, 48, 54));
    EXPECT_TRUE(reachable(reward));

    // Type and send.
    ChatToolBar *bar = room->chatToolBar()->chatToolBar();
    tap(bar->textView());
    animateFor(0.3);
    ASSERT_EQ(ui::frame(room->anchorBanner()).height(), 0) << "the keyboard is up";
    QTest::keyClicks(bar->textView(), QStringLiteral("go go 666"));
    QTest::keyClick(bar->textView(), Qt::Key_Return);
    ASSERT_TRUE(poolUntil([&] { return poolTexts().contains("go go 666"); }));
    // A tap on the list lowers the keyboard.
    tap(room->tableView());
    animateFor(0.3);
    EXPECT_EQ(ui::frame(room->tableView()).bottom(), 667 - 49);
    EXPECT_TRUE(reachable(reward)) << "the list came back over the reward";
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 1);

    // Under the inline video the reward stays whatever the bars do (the keyboard hid them).
    for (int i = 0; i < 2; ++i) {
        const bool shown = player->isMaskShowing();
        tapBareVideo(player);
        EXPECT_NE(player->isMaskShowing(), shown);
        EXPECT_DOUBLE_EQ(ui::alpha(reward), 1);
        EXPECT_TRUE(reachable(reward));
    }
    if (!player->isMaskShowing())
        tapBareVideo(player);

    // Full screen in landscape: on the overlay at its right edge, 20 above the middle, and with
    // the bars.
    tap(player->controlView()->fullScreenBtn());
    animateFor(0.6);
    ASSERT_TRUE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
    EXPECT_EQ(reward->parentWidget(), player->controlView());
    EXPECT_EQ(ui::frame(reward), QRectF(667 - 2 - 48, 375 / 2.0 - 20 - 27, 48, 54));
    EXPECT_EQ(static_cast<ZVWatchingRewardView *>(reward)->uiStatus(), ZVWatchingRewardUIStatusLandscape);
    if (!player->isMaskShowing())
        tapBareVideo(player);
    ASSERT_TRUE(player->isMaskShowing());
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 1);
    EXPECT_TRUE(reachable(reward));
    save("room-reward-landscape-bars-shown");

    // The chat bar raised over the keyboard: the reward rises above it, whole and reachable, and
    // goes back when the keyboard goes down.
    const QRectF resting = ui::frame(reward);
    auto *landBar = qobject_cast<LandscapeChatKeyBoard *>(player->controlView()->chatToolBar());
    ASSERT_NE(landBar, nullptr);
    ui::Screen::mainScreen().activateWindow(); // the turned window takes the focus again
    (void)QTest::qWaitForWindowActive(&ui::Screen::mainScreen(), 2000);
    tap(landBar->chatToolBar()->textView());
    animateFor(0.6);
    const QRectF raised = ui::frame(landBar);
    ASSERT_LT(raised.top() + ChatKeyBoardBase::kChatToolBarHeight, 375) << "the keyboard is up";
    EXPECT_LE(ui::frame(reward).bottom(), raised.top());
    EXPECT_EQ(ui::frame(reward).size(), resting.size());
    EXPECT_TRUE(reachable(reward)) << "the chat bar lies over the reward";
    save("room-reward-landscape-keyboard");
    landBar->keyboardDown();
    animateFor(0.6);
    EXPECT_EQ(ui::frame(reward), resting);
    if (!player->isMaskShowing())
        tapBareVideo(player);
    ASSERT_TRUE(player->isMaskShowing());

    tapBareVideo(player);
    EXPECT_FALSE(player->isMaskShowing());
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 0);
    save("room-reward-landscape-bars-hidden");
    tapBareVideo(player);
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 1);

    // Back to portrait: in its place over the list again, shown whatever the bars did.
    tapBareVideo(player);
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 0);
    tap(player->controlView()->backBtn());
    animateFor(0.6);
    ASSERT_FALSE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
    EXPECT_EQ(reward->parentWidget(), room->view());
    EXPECT_EQ(ui::frame(reward), QRectF(375 - 2 - 48, 667 - 70 - 54, 48, 54));
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 1);
    EXPECT_TRUE(reachable(reward));

    leaveAndSwitchTabs(room);
}

// Over the full-screen video the reward shows exactly while the bars do, however the video went
// full screen: a turn made while the bars were away keeps it hidden until they come, and over a
// portrait stream's full screen it comes and goes with them too.
TEST_F(RoomWalk, TheRewardOverTheFullScreenVideoShowsWithTheBars) {
    logInSampleUser();
    ZVLivingRoomViewController *room = openPlayingRoom();
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    QWidget *reward = room->rewardView();
    if (player->isMaskShowing())
        tapBareVideo(player);
    ASSERT_FALSE(player->isMaskShowing());
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    animateFor(0.6);
    ASSERT_TRUE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
    ASSERT_EQ(reward->parentWidget(), player->controlView());
    EXPECT_FALSE(player->isMaskShowing());
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 0);
    tapBareVideo(player);
    ASSERT_TRUE(player->isMaskShowing());
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 1);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    animateFor(0.6);
    EXPECT_DOUBLE_EQ(ui::alpha(reward), 1);
    room->leaveLivingRoom();
    animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds + 0.1);

    room = openPlayingRoom(QStringLiteral("10013"), RoomScreenState::StreamOrientation::Portrait);
    ASSERT_NE(room, nullptr);
    reward = room->rewardView();
    if (!player->isMaskShowing())
        tapBareVideo(player);
    tap(player->controlView()->fullScreenBtn());
    animateFor(0.6);
    ASSERT_EQ(player->currentScreenPattern(), int(RoomScreenState::ScreenPattern::FullPortrait));
    EXPECT_EQ(static_cast<ZVWatchingRewardView *>(reward)->uiStatus(), ZVWatchingRewardUIStatusFullPortrait);
    for (int i = 0; i < 3; ++i) {
        const bool shown = player->isMaskShowing();
        EXPECT_DOUBLE_EQ(ui::alpha(reward), shown ? 1 : 0) << i;
        tapBareVideo(player);
        EXPECT_NE(player->isMaskShowing(), shown) << i;
    }
    tap(player->controlView()->backBtn());
    animateFor(0.6);
    leaveAndSwitchTabs(room);
}

// A gift with an animation sent from the keyboard's gift button: its flash plays over the room,
// above the list the keyboard had brought over the video.
TEST_F(RoomWalk, AGiftSentShowsItsFlash) {
    logInSampleUser();
    ZVLivingRoomViewController *room = openPlayingRoom();
    ASSERT_NE(room, nullptr);
    auto *flashes = qobject_cast<GiftFlashPanelView *>(room->giftFlashPanel());
    ASSERT_NE(flashes, nullptr);
    ChatToolBar *bar = room->chatToolBar()->chatToolBar();
    tap(bar->textView());
    animateFor(0.3);
    tap(room->tableView());
    animateFor(0.3);

    tap(bar->giftBtn());
    animateFor(ZVGiftPanelView::kAnimationSeconds + 0.1);
    auto *panel = qobject_cast<ZVPortraitGiftView *>(room->giftView());
    ASSERT_NE(panel, nullptr);
    GiftPortraitCell *cell = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto *c : panel->findChildren<GiftPortraitCell *>())
                if (c->isVisible() && c->giftModel() && c->giftModel()->name() == "么么哒")
                    cell = c;
            return cell != nullptr;
        },
        5000));
    tap(cell);
    tap(panel->footerView()->sendGiftBtn());
    ASSERT_TRUE(service.server.requestLog().waitFor("/pay/payment/sendGift"));
    GiftFlashView *lane = flashes->leftGiftFlash();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock->advance(0.05);
            return lane->active() && lane->sendCaption()->text() == "送出么么哒";
        },
        5000));
    animateFor(0.3);
    EXPECT_FALSE(lane->isHidden());
    EXPECT_EQ(ui::frame(lane).x(), 10);
    // Nothing of the room lies over the flash.
    QWidget *roomView = room->view();
    const QList<QWidget *> siblings = roomView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    const QRectF flashArea =
        QRectF(ui::frame(flashes).topLeft() + ui::frame(lane).topLeft(), ui::frame(lane).size());
    for (qsizetype i = siblings.indexOf(flashes) + 1; i < siblings.size(); ++i)
        EXPECT_FALSE(siblings[i]->isVisible() && ui::frame(siblings[i]).intersects(flashArea))
            << siblings[i]->metaObject()->className();
    EXPECT_GT(siblings.indexOf(flashes), siblings.indexOf(room->tableView()));
    save("room-gift-flash");

    // The panel closes with a tap above it.
    finger().tap(QPointF(187, 100));
    animateFor(ZVGiftPanelView::kAnimationSeconds + 0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !room->giftView() || !room->giftView()->isVisible(); }, 2000));
    leaveAndSwitchTabs(room);
}

// Every bar button acts on its press, also when a busy program handles the press only after the
// bars began to fade out (the auto-hide came due while the press waited) or when the bars went
// while the finger was down; a tap on bare video only toggles the bars.
TEST_F(RoomWalk, EachBarButtonActsOnItsPressEvenHandledLate) {
    logInSampleUser(); // the chat input and the face button ask for it
    ZVLivingRoomViewController *room = openPlayingRoom();
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    QVPlayerControlView *overlay = player->controlView();
    ASSERT_TRUE(player->isMaskShowing());
    const double autoHide = QVPlayerView::kAutoFadeDelay;

    // Shown with the bars: nothing between the control and the overlay is faded out.
    const auto withTheBars = [&](const QWidget *control) {
        for (const QWidget *w = control; w && w != overlay; w = w->parentWidget())
            if (ui::alpha(w) < 1)
                return false;
        return true;
    };

    enum class Delivery { OnTime, AfterTheHideBegan, HeldWhileTheBarsWent };
    const auto press = [&](QWidget *control, Delivery delivery) {
        // A fresh show of the bars: the auto-hide is 7 s away.
        player->autoFadeOutControlBar();
        const QPointF p = at(control);
        Finger f = finger();
        switch (delivery) {
        case Delivery::OnTime:
            f.tap(p);
            break;
        case Delivery::AfterTheHideBegan:
            clock->advance(autoHide + 0.05);
            QCoreApplication::processEvents(); // the hide's timer ran before the waiting press
            f.tap(p);
            break;
        case Delivery::HeldWhileTheBarsWent:
            f.press(p);
            animateFor(autoHide + 0.6);
            f.release(p);
            break;
        }
        QCoreApplication::processEvents();
    };
    auto keyboard = [&] { return qobject_cast<LandscapeChatKeyBoard *>(overlay->chatToolBar()); };
    struct Row {
        const char *control;
        std::function<QWidget *()> button;
        std::function<bool()> acted;
        std::function<void()> undo;
    };
    const Row rows[] = {
        {"全屏", [&] { return overlay->fullScreenBtn(); },
         [&] { return ui::isLandscape(ui::Application::shared().statusBarOrientation()); },
         [&] {
             tap(overlay->backBtn());
             animateFor(0.6);
         }},
    };
    const Row landscapeRows[] = {
        {"高清", [&] { return overlay->sourcequalityBtn(); },
         [&] { return overlay->sourequalityView()->parentWidget() != nullptr; },
         [&] { overlay->hiddeSourcequalityView(); }},
        {"the chat input", [&] { return keyboard()->chatToolBar()->textView(); },
         [&] {
             return keyboard()->chatToolBar()->textView()->hasFocus() &&
                    ui::alpha(overlay->chatToolBar()) == 1;
         },
         [&] {
             keyboard()->keyboardDown();
             animateFor(0.3);
         }},
        // The panel opens where the user sees it: the chat bar is one of the bars.
        {"the face button", [&] { return keyboard()->chatToolBar()->faceBtn(); },
         [&] { return keyboard()->isShowPanel() && ui::alpha(overlay->chatToolBar()) == 1; },
         [&] {
             keyboard()->keyboardDown();
             animateFor(0.3);
         }},
    };
    for (Delivery delivery :
         {Delivery::OnTime, Delivery::AfterTheHideBegan, Delivery::HeldWhileTheBarsWent}) {
        SCOPED_TRACE(int(delivery));
        for (const Row &row : rows) {
            SCOPED_TRACE(row.control);
            if (!player->isMaskShowing())
                tapBareVideo(player);
            press(row.button(), delivery);
            animateFor(0.6);
            EXPECT_TRUE(row.acted());
            row.undo();
            animateFor(0.6);
        }
        // Into landscape for the buttons of the full-screen bars.
        if (!player->isMaskShowing())
            tapBareVideo(player);
        tap(overlay->fullScreenBtn());
        animateFor(0.6);
        ASSERT_TRUE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
        ui::Screen::mainScreen().activateWindow(); // the turned window takes the focus again
        (void)QTest::qWaitForWindowActive(&ui::Screen::mainScreen(), 2000);
        for (const Row &row : landscapeRows) {
            SCOPED_TRACE(row.control);
            if (!player->isMaskShowing())
                tapBareVideo(player);
            ASSERT_TRUE(player->isMaskShowing());
            press(row.button(), delivery);
            animateFor(0.3);
            EXPECT_TRUE(row.acted());
            if (delivery != Delivery::HeldWhileTheBarsWent) {
                EXPECT_TRUE(withTheBars(row.button())) << "the bars stay while the user works them";
            }
            row.undo();
            animateFor(0.6); // whatever fade the press began is over
        }
        tap(overlay->backBtn());
        animateFor(0.6);
        ASSERT_FALSE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
    }

    // Bare video: a tap hides the shown bars, and one during their fade-out brings them back.
    if (!player->isMaskShowing())
        tapBareVideo(player);
    ASSERT_TRUE(player->isMaskShowing());
    tapBareVideo(player);
    EXPECT_FALSE(player->isMaskShowing());
    tapBareVideo(player);
    EXPECT_TRUE(player->isMaskShowing());
    player->hideControlView();
    clock->advance(0.1);
    finger().tap(top->mapFromGlobal(player->mapToGlobal(bareVideo(player))));
    animateFor(0.6);
    EXPECT_TRUE(player->isMaskShowing()) << "a tap while the bars fade out shows them again";

    leaveAndSwitchTabs(room);
}

// The mute button pressed in pairs 300 ms apart through the window, with the timestamps the
// system gives (the second press of a pair comes with a double click), the pairs walking past
// the bars' auto-hide: each press toggles the mute once, and a press on the bars while they fade
// out brings them back, so the second press of the pair finds them.
TEST_F(RoomWalk, MutePressesActOnceAndBringFadingBarsBack) {
    ZVLivingRoomViewController *room = openPlayingRoom();
    ASSERT_NE(room, nullptr);
    QVPlayerView *player = room->playerView();
    ui::Button *voice = player->controlView()->voiceBtn();
    ASSERT_TRUE(player->isMaskShowing());
    int presses = 0;
    // The player view outlives the test: the count's connection ends with the test.
    QObject counting;
    QObject::connect(voice, &ui::Button::touchUpInside, &counting, [&] { ++presses; });
    QWindow *window = top->windowHandle();
    const QPoint onVoice = at(voice).toPoint();
    ulong timestamp = QTest::lastMouseTimestamp + 1000;
    const auto pressAt = [&](ulong ms) {
        QTest::lastMouseTimestamp = int(timestamp + ms);
        QTest::mousePress(window, Qt::LeftButton, {}, onVoice);
        QTest::mouseRelease(window, Qt::LeftButton, {}, onVoice);
        QCoreApplication::processEvents();
    };

    player->autoFadeOutControlBar(); // the bars go 7 s from now; mute presses keep that time
    double now = 0;
    // Second by second from the auto-hide's arming: shown, straddling the fade's start, and from
    // within a fade to after its end (the end of the fade the second press would have met).
    for (double first : {1.0, 6.85, 14.9}) {
        SCOPED_TRACE(first);
        const bool muted = voice->isSelected();
        const int before = presses;
        animateFor(first - now);
        pressAt(ulong(first * 1000));
        animateFor(0.3);
        pressAt(ulong(first * 1000) + 300);
        now = first + 0.3;
        EXPECT_EQ(presses - before, 2) << "each press acts once";
        EXPECT_EQ(voice->isSelected(), muted);
        EXPECT_EQ(player->bars()->state(),
                  first < 6 ? QVPlayerBars::State::Shown : QVPlayerBars::State::Showing)
            << "a press on fading bars brings them back";
    }
    animateFor(QVPlayerView::kFadeSeconds + 0.1);
    EXPECT_TRUE(player->isMaskShowing());
    leaveAndSwitchTabs(room);
}
