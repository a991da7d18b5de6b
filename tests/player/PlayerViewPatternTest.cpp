/*
 * Checks how the shared player view and its overlay react to the stream's shape, device rotation,
 * taps and time, and tests the status box, the picker's row layout and the barrage feed on their
 * own. In PatternTest the view sits in a window; playIn() starts a fake player, reports a picture
 * size and then readiness, and the tests drive the view by its actions or a simulated finger.
 * Screen patterns are numbers: 1 is inline portrait, 2 landscape and 3 full portrait. Fades and
 * delayed calls move with clock.advance(), while HTTP replies and painting need the event loop, so
 * those steps wait in real time.
 */
#include "PlayerViewFixture.h"
#include "tests/ui/Finger.h"

#include "app/ZVBaseViewController.h"
#include "app/im/RCRichMessage.h"
#include "app/im/RichMessageExtra.h"
#include "app/im/ZVCustomMessageModel.h"
#include "interaction/keyboard/ChatKeyBoardStandardSource.h"
#include "interaction/keyboard/ChatToolBar.h"
#include "interaction/keyboard/LandscapeChatKeyBoard.h"
#include "platform/im/RCTextMessage.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "player/QVPlayStatusView.h"
#include "player/RoomScreenState.h"
#include "player/SourcequalityView.h"
#include "player/barrage/BarrageAttributedText.h"
#include "player/barrage/BarrageDescriptor.h"
#include "player/barrage/Driftloom.h"
#include "room/ZVLivingRoomViewController.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

namespace N = MediaPlayerNotification;

namespace {

// A window for the player, as a room screen would give it, turned back to portrait after.
class PatternTest : public PlayerViewTest {
protected:
    void SetUp() override {
        PlayerViewTest::SetUp();
        window = new ui::Window;
        window->setRootViewController(new ZVBaseViewController);
        window->makeKeyAndVisible();
        ZVLivingRoomViewController::installAutorotationRule();
        state.setRoomShown(true);
        state.setPresentation(RoomScreenState::Presentation::Full);
    }
    void TearDown() override {
        // The player is reset while the window still exists, because the shared view was placed in
        // that window and must outlive it. The device is turned back before the room is marked as
        // not shown, and the window goes last.
        PlayerViewTest::TearDown();
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        state.setRoomShown(false);
        delete window;
    }
    // Brings the view to a playing inline room. The size is stored before NaturalSizeAvailable is
    // posted, since the notification carries no size itself and the view has to ask the player for
    // it. Tests that need a player with no known size call play() instead.
    FakePlayer *playIn(QSize size) {
        FakePlayer *player = play();
        ui::addSubview(window, view);
        view->setFrame(QRectF(0, 0, 375, 211));
        player->size = size;
        player->post(N::NaturalSizeAvailable);
        player->post(N::IsPreparedToPlayDidChange);
        return player;
    }
    ui::Window *window = nullptr;
    RoomScreenState &state = RoomScreenState::shared();
};

} // namespace

TEST_F(PatternTest, PatternsAndBack) {
    struct Row {
        const char *what;
        QSize size;
        int afterFullScreen;
        bool landscape;
    };
    // Only a picture wider than it is high goes to landscape: 320 by 180 gives pattern 2, while
    // 180 by 320 and the square 200 by 200 both give pattern 3.
    for (const Row &row : {Row{"wide", {320, 180}, 2, true}, Row{"tall", {180, 320}, 3, false},
                           Row{"square", {200, 200}, 3, false}}) {
        SCOPED_TRACE(row.what);
        playIn(row.size);
        int full = 0, normal = 0, back = 0;
        // The blocks capture this row's counters by reference, so every row has to set them again.
        view->fullPortraitBlock = [&] { ++full; };
        view->nomalPortraitBlock = [&] { ++normal; };
        view->goBackBlock = [&] { ++back; };
        view->fullScreenAction();
        EXPECT_EQ(view->currentScreenPattern(), row.afterFullScreen);
        EXPECT_EQ(ui::isLandscape(ui::Application::shared().statusBarOrientation()), row.landscape);
        EXPECT_EQ(view->isFullScreen(), row.landscape);
        // The full portrait block runs only when the screen stays upright. Landscape is reached by
        // turning the interface, so its count stays 0, and the same holds for the return block
        // below.
        EXPECT_EQ(full, row.landscape ? 0 : 1);
        // In both full patterns the chat bar becomes a child of the overlay and takes the start
        // button into itself. On the way back to inline the bar loses its parent again.
        EXPECT_EQ(view->controlView()->chatToolBar()->parentWidget(), view->controlView());
        EXPECT_EQ(view->controlView()->startBtn()->parentWidget(), view->controlView()->chatToolBar());
        // Back returns to inline portrait; only inline does back leave.
        view->backButtonAction();
        EXPECT_EQ(view->currentScreenPattern(), 1);
        EXPECT_FALSE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
        EXPECT_EQ(normal, row.landscape ? 0 : 1);
        EXPECT_EQ(back, 0);
        EXPECT_EQ(view->controlView()->chatToolBar()->parentWidget(), nullptr);
        view->backButtonAction();
        EXPECT_EQ(back, 1);
        // The view is shared by the rows, so each one ends with a reset and the next starts inline
        // with a new player.
        view->resetPlayer();
    }
}

TEST_F(PatternTest, FullScreenWaitsForTheSizeAndRotationSkipsPortraitStreams) {
    FakePlayer *player = play();
    ui::addSubview(window, view);
    // Without a size the view cannot choose between patterns 2 and 3, so the request has no
    // effect. It is not kept for later either: the pattern is still 1 after the size arrives
    // below.
    view->fullScreenAction(); // no size yet
    EXPECT_EQ(view->currentScreenPattern(), 1);
    player->size = QSize(180, 320);
    player->post(N::NaturalSizeAvailable);
    // The picture is now known to be 180 by 320, so turning the device to landscape leaves the
    // interface upright.
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(view->currentScreenPattern(), 1);
    EXPECT_FALSE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
}

// The first room of a run shows its audience count at once, whatever its stream's orientation.
TEST_F(PatternTest, TheFirstInlineRoomShowsItsAudience) {
    QVPlayerControlView *overlay = view->controlView();
    // The second pass plays without a reset in between, so the icon, the label and the stored
    // orientation are put back by hand to the state before a first stream.
    for (const QSize size : {QSize(320, 180), QSize(180, 320)}) {
        SCOPED_TRACE(size.width() > size.height() ? "landscape stream" : "portrait stream");
        // As the overlay is made, before any stream was seen.
        overlay->onLineIcon()->hide();
        overlay->onLineLabel()->hide();
        RoomScreenState::shared().setStreamOrientation(RoomScreenState::StreamOrientation::Unknown);
        playIn(size);
        EXPECT_FALSE(overlay->onLineIcon()->isHidden());
        EXPECT_FALSE(overlay->onLineLabel()->isHidden());
        EXPECT_EQ(view->currentScreenPattern(), 1);
    }
}

TEST_F(PatternTest, ResetInLandscapeTurnsBackToPortrait) {
    playIn({320, 180});
    view->fullScreenAction();
    ASSERT_TRUE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
    // Reset has to undo the rotation as well as the pattern. Otherwise the next room would start
    // inline in an interface that is still turned.
    view->resetPlayer();
    EXPECT_FALSE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
    EXPECT_EQ(view->currentScreenPattern(), 1);
    EXPECT_FALSE(view->isFullScreen());
}

// The next room's stream is not the last one's: until it reports its size, a turn of the device
// neither turns the room nor lays it out full screen, whatever shape the room before it had.
TEST_F(PatternTest, TheNextRoomDoesNotTurnByTheLastRoomsPicture) {
    playIn({320, 180});
    // Confirms that the wide picture did allow rotation, so the refusal further down is the effect
    // of the reset and not of a rule that was off all along.
    ASSERT_TRUE(state.allowsAutorotation());
    view->resetPlayer();
    FakePlayer *next = play();
    ui::addSubview(window, view);
    // Readiness is posted without a size, so the preferred pattern must be 0, meaning not decided
    // yet, rather than the 2 left by the 320 by 180 picture.
    next->post(N::IsPreparedToPlayDidChange);
    EXPECT_EQ(view->preferedFullScreenPattern(), 0);
    EXPECT_FALSE(state.allowsAutorotation());
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_FALSE(ui::isLandscape(ui::Application::shared().statusBarOrientation()));
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_EQ(view->currentScreenPattern(), 1);
}

TEST_F(PatternTest, DelayedGoBackActsPerPattern) {
    playIn({180, 320});
    int back = 0;
    view->goBackBlock = [&] { ++back; };
    view->fullScreenAction();
    // The delayed call behaves like the back button at the moment it fires: from full portrait it
    // only returns to inline, so the go-back count stays 0.
    view->deleyGoBack();
    clock.advance(2.0);
    EXPECT_EQ(view->currentScreenPattern(), 1);
    EXPECT_EQ(back, 0);
    view->deleyGoBack();
    // Cancelling the bars' fade also drops a pending delayed go-back. The 2 s pass with no call,
    // and the third request shows that a new one still works afterwards.
    view->cancelAutoFadeOutControlBar();
    clock.advance(2.0);
    EXPECT_EQ(back, 0);
    view->deleyGoBack();
    clock.advance(2.0);
    EXPECT_EQ(back, 1);
}

TEST_F(PatternTest, BarsFadeAndHideAfterSevenSeconds) {
    playIn({320, 180});
    int shown = 0, hidden = 0;
    // Declared after the counters its handlers write to, so it is destroyed before them.
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, QVPlayerView::kControlViewDidShowNotification,
                                                    [&](const Notification &) { ++shown; });
    NotificationCenter::defaultCenter().addObserver(
        &observer, QVPlayerView::kControlViewDidHiddenNotification, [&](const Notification &) { ++hidden; });
    EXPECT_TRUE(view->isMaskShowing());
    clock.advance(6.9);
    EXPECT_EQ(hidden, 0);
    view->danmuButtonAction(); // a control action re-arms the 7 s
    // By now 13.8 s have passed since the start but only 6.9 s since the control action, so the
    // bars are still up. The next 0.2 s brings that to 7.1 s and crosses the limit.
    clock.advance(6.9);
    EXPECT_EQ(hidden, 0);
    clock.advance(0.2);
    EXPECT_EQ(hidden, 1); // posted as the fade starts
    EXPECT_TRUE(view->isMaskShowing());
    // The mask counts as showing until the fade has ended, which is why the notification comes
    // first and isMaskShowing() changes only after this step.
    clock.advance(0.5);
    EXPECT_FALSE(view->isMaskShowing());
    EXPECT_LT(ui::alpha(view->controlView()->topImageView()), 0.01);
    EXPECT_EQ(ui::alpha(view->controlView()->backBtn()), 1.0); // back and more never fade

    // The argument is a gesture state, and 3 is an ended tap. The shown notification is posted at
    // once, before the clock moves, while the mask state is checked after the fade.
    view->tapAction(3);
    EXPECT_EQ(shown, 1);
    clock.advance(0.5);
    EXPECT_TRUE(view->isMaskShowing());
    view->tapAction(1); // only an ended tap counts
    clock.advance(0.5);
    EXPECT_TRUE(view->isMaskShowing());
    // In the small window presentation state 1 is enough to toggle the bars, although the same
    // call was ignored just above in the full presentation.
    state.setPresentation(RoomScreenState::Presentation::Window);
    view->tapAction(1);
    clock.advance(0.5);
    EXPECT_FALSE(view->isMaskShowing());
    state.setPresentation(RoomScreenState::Presentation::Full);
}

TEST_F(PatternTest, WhichTouchesCountForTheTap) {
    playIn({320, 180});
    QVPlayerControlView *overlay = view->controlView();
    struct Row {
        const char *what;
        QWidget *touched;
        bool counts;
    };
    // A touch counts when it lands on the overlay itself or on passive parts such as the top bar
    // and the audience icon. Widgets with an action of their own are left out, and so are the
    // children of the status box; otherwise one touch would both trigger them and toggle the bars.
    for (const Row &row :
         {Row{"overlay", overlay, true}, Row{"top bar", overlay->topImageView(), true},
          Row{"audience icon", overlay->onLineIcon(), true}, Row{"back", overlay->backBtn(), false},
          Row{"caption", overlay->captionLabel(), false}, Row{"status", overlay->activity(), false},
          Row{"status retry", overlay->activity()->statusBtn(), false},
          Row{"status icon", overlay->activity()->statusIcon(), false}}) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(view->shouldReceiveTouch(row.touched), row.counts);
    }
    state.setPresentation(RoomScreenState::Presentation::Window);
    // In the small window even the back button's area belongs to the view's tap.
    EXPECT_TRUE(view->shouldReceiveTouch(overlay->backBtn()));
    state.setPresentation(RoomScreenState::Presentation::Full);
}

// Taps through the view's own tap recogniser, as a finger gives them.
TEST_F(PatternTest, TapsOnTheVideoShowAndHideTheBars) {
    playIn({320, 180});
    // Needed for the retry at the end, which sends a real request to the loopback service.
    answerAddresses();
    ui::Screen &screen = ui::Screen::mainScreen();
    Finger finger(&screen, &clock);
    QVPlayerControlView *overlay = view->controlView();
    overlay->captionLabel()->setText(QStringLiteral("星河战队"));
    // The caption's size depends on its text, so the layout is brought up to date before its
    // centre is used as a touch point.
    overlay->layoutIfNeeded();
    auto at = [&](QWidget *w, QPointF p) { return QPointF(w->mapTo(&screen, p.toPoint())); };
    auto centre = [&](QWidget *w) { return at(w, QPointF(w->width() / 2.0, w->height() / 2.0)); };
    int back = 0, hidden = 0;
    view->goBackBlock = [&] { ++back; };
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(
        &observer, QVPlayerView::kControlViewDidHiddenNotification, [&](const Notification &) { ++hidden; });
    const QPointF video = at(view, QPointF(187, 120));

    struct Row {
        const char *what;
        std::function<void()> touch;
        bool showingAfter;
    };
    // The order matters, because each row starts from the bars as the row before left them: shown,
    // hidden, shown, shown, shown, hidden, shown. The bars go from shown to hidden twice, hence
    // the count of 2 after the loop.
    const QList<Row> rows = {
        {"picture hides", [&] { finger.tap(video); }, false},
        {"faded top bar's place shows", [&] { finger.tap(at(view, QPointF(150, 40))); }, true},
        {"a drag is no tap", [&] { finger.drag(video, QPointF(60, 0)); }, true},
        {"a button is only a button",
         [&] {
             // The more button opens the share sheet; closed again, the bars are as they were.
             finger.tap(centre(overlay->playerMoreBtn()));
             EXPECT_TRUE(view->isPresentSocalView());
             view->dissmissPresentView();
         },
         true},
        {"top bar's background hides", [&] { finger.tap(at(view, QPointF(150, 70))); }, false},
        {"picture shows", [&] { finger.tap(video); }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.touch();
        // Covers the whole fade, so the mask state has settled before it is read. It is also far
        // below the 7 s after which the bars would hide by themselves.
        clock.advance(0.6);
        EXPECT_EQ(view->isMaskShowing(), row.showingAfter);
    }
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(back, 0);

    // The caption goes back and leaves the bars alone.
    finger.tap(centre(overlay->captionLabel()));
    clock.advance(0.6);
    EXPECT_EQ(back, 1);
    EXPECT_TRUE(view->isMaskShowing());

    // A retry on the status box retries and leaves the bars alone.
    view->setState(QVPlayerView::StateFailed);
    // Playback may already have asked for addresses, so the retry is measured as one request more
    // than before.
    const int before = addressRequests();
    finger.tap(centre(overlay->activity()));
    clock.advance(0.6);
    // The request travels over a socket and needs the event loop, so the wait is in real time and
    // not on the manual clock.
    EXPECT_TRUE(QTest::qWaitFor([&] { return addressRequests() == before + 1; }, 3000));
    EXPECT_TRUE(view->isMaskShowing());
}

TEST_F(PatternTest, PickerTapsAndTheCaptionsLongPress) {
    playIn({320, 180});
    view->fullScreenAction();
    ASSERT_EQ(view->currentScreenPattern(), 2);
    QVPlayerControlView *overlay = view->controlView();
    SourcequalityView *picker = overlay->sourequalityView();
    picker->setQualities({QVariantMap{{"title", "高清"}}, QVariantMap{{"title", "超清"}}});
    ui::Screen &screen = ui::Screen::mainScreen();
    Finger finger(&screen, &clock);
    auto centre = [&](QWidget *w) { return QPointF(w->mapTo(&screen, w->rect().center())); };
    // Two levels tell three outcomes apart: an empty outer value means the picker has not
    // reported, an empty inner value that it closed without a choice, and a full one holds the
    // chosen quality.
    std::optional<std::optional<QVariantMap>> reported;
    auto show = [&] {
        reported.reset();
        picker->showWithCurrentQuality(QStringLiteral("高清"), [&](const auto &q) { reported = q; });
    };

    // The picker has to be on screen before the touch points are worked out, since mapTo() needs
    // it to be inside the screen's widget tree. The points stay valid for the later openings
    // because the qualities do not change.
    show();
    const QPointF caption = centre(picker->captionLabel());
    const QPointF second = centre(picker->qualityBtnContainer()[1]);
    const QPointF between = (centre(picker->qualityBtnContainer()[0]) + second) / 2;
    finger.tap(second);
    ASSERT_TRUE(reported && *reported);
    EXPECT_EQ((*reported)->value("title").toString(), QStringLiteral("超清"));
    // An empty corner, the caption and the midpoint between the two buttons all close the picker
    // with an empty choice, so a near miss never selects a quality.
    for (QPointF gap : {QPointF(10, 10), caption, between}) {
        show();
        finger.tap(gap);
        ASSERT_TRUE(reported);
        EXPECT_FALSE(*reported);
        EXPECT_EQ(picker->parentWidget(), nullptr);
    }

    // Holding the caption for 3 s opens the statistics once, however long the hold; the picker
    // stays.
    show();
    finger.press(caption);
    // The hold is at 2.9 s here and reaches 3.1 s after the next step, so the label must appear
    // between the two checks.
    clock.advance(2.9);
    EXPECT_EQ(overlay->debugLabel(), nullptr);
    clock.advance(0.2);
    QPointer<ui::Label> label = overlay->debugLabel();
    ASSERT_NE(label, nullptr);
    // Moving by 3 pixels and holding for 5 s more neither ends the press nor starts a second one.
    // The release is not taken as a tap either, as the picker has still reported nothing.
    finger.moveBy(caption, QPointF(3, 0), 3);
    clock.advance(5);
    finger.release(caption + QPointF(3, 0));
    EXPECT_EQ(overlay->debugLabel(), label);
    EXPECT_FALSE(reported);
    EXPECT_EQ(picker->parentWidget(), window);
    picker->handleTapAction();
}

// Room names, counts, errors and statistics come from the service or other viewers: never markup.
TEST_F(PatternTest, OverlayTextIsPlain) {
    QVPlayerControlView *overlay = view->controlView();
    // The statistics label exists only while the statistics are shown, so they are opened before
    // the labels are collected and stopped at the end.
    overlay->showPlayerDebugInfo();
    for (QLabel *label :
         {static_cast<QLabel *>(overlay->captionLabel()), static_cast<QLabel *>(overlay->onLineLabel()),
          static_cast<QLabel *>(overlay->activity()->statusLabel()),
          static_cast<QLabel *>(overlay->activity()->subStatusLabel()),
          static_cast<QLabel *>(overlay->debugLabel())})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->metaObject()->className();
    overlay->stopPlayDebugInfo();
}

TEST_F(PatternTest, OverlayPatternTable) {
    QVPlayerControlView *overlay = view->controlView();
    overlay->danmuBtn()->setSelected(false);
    // urlsValid is the input and the remaining flags are the expected visibility. Mute and full
    // screen depend on it: inline they appear only with a stream address, while the audience count
    // shows either way.
    struct Row {
        const char *what;
        std::function<void()> enter;
        bool urlsValid;
        bool mute, fullScreen, gift, danmu, quality, audience, chatBar, barrage;
    };
    const QList<Row> rows = {
        {"portrait with address", [&] { overlay->showPortrait(); }, true, true, true, false, false, false,
         true, false, false},
        {"portrait without", [&] { overlay->showPortrait(); }, false, false, false, false, false, false, true,
         false, false},
        {"landscape", [&] { overlay->showLandscape(); }, true, false, false, true, true, true, false, true,
         true},
        {"full portrait", [&] { overlay->showFullPortrait(); }, true, false, false, true, true, true, false,
         true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        state.setHasStreamAddress(row.urlsValid);
        row.enter();
        row.enter(); // twice: still one chat bar holding both buttons
        EXPECT_EQ(!overlay->voiceBtn()->isHidden(), row.mute);
        EXPECT_EQ(!overlay->fullScreenBtn()->isHidden(), row.fullScreen);
        EXPECT_EQ(!overlay->giftBtn()->isHidden(), row.gift);
        EXPECT_EQ(!overlay->danmuBtn()->isHidden(), row.danmu);
        EXPECT_EQ(!overlay->sourcequalityBtn()->isHidden(), row.quality);
        EXPECT_EQ(!overlay->onLineLabel()->isHidden(), row.audience);
        EXPECT_EQ(overlay->chatToolBar()->parentWidget() == overlay, row.chatBar);
        EXPECT_EQ(!overlay->danmuView()->view()->isHidden(), row.barrage);
        // The chat bar is checked only where it is expected. Its left slot must hold the start
        // button and its right slot the barrage toggle, even after the pattern was entered twice.
        if (row.chatBar) {
            auto *keyboard = qobject_cast<LandscapeChatKeyBoard *>(overlay->chatToolBar());
            ASSERT_NE(keyboard, nullptr);
            EXPECT_EQ(keyboard->btnLeft(), overlay->startBtn());
            EXPECT_EQ(keyboard->btnRight(), overlay->danmuBtn());
        }
    }
    // With the toggle selected, landscape leaves the barrage stopped.
    overlay->danmuBtn()->setSelected(true);
    overlay->showLandscape();
    EXPECT_TRUE(overlay->danmuView()->view()->isHidden());
    // The overlay belongs to the shared view, so the toggle and the pattern are put back for the
    // tests that follow.
    overlay->danmuBtn()->setSelected(false);
    overlay->showPortrait();
}

TEST(PlayStatusView, StatusTable) {
    QVPlayStatusView status;
    status.resize(315, 60);
    // A null text means the label is not checked, while an empty string requires the label to be
    // empty. This matters for the hidden states, where the row makes no demand on the text.
    struct Row {
        int status;
        bool visible;
        const char *sub;
        const char *large;
        bool turning;
        bool tappable;
    };
    int taps = 0;
    // Status 6 shows the large text only, 0 and 1 can be tapped to retry, and 2 and 3 turn the
    // icon. The other values, including the unknown 99, hide the box.
    for (const Row &row :
         {Row{6, true, "", "直播已结束", false, false}, Row{0, true, "视频获取失败", "", false, true},
          Row{1, true, "网络异常", "", false, true}, Row{2, true, "视频加载中...", "", true, false},
          Row{3, true, "视频缓冲中...", "", true, false}, Row{4, false, nullptr, nullptr, false, false},
          Row{5, false, nullptr, nullptr, false, false}, Row{7, false, nullptr, nullptr, false, false},
          Row{99, false, nullptr, nullptr, false, false}}) {
        SCOPED_TRACE(row.status);
        status.showStatus(row.status, [&] { ++taps; });
        EXPECT_EQ(!status.isHidden(), row.visible);
        if (row.sub) {
            EXPECT_EQ(status.subStatusLabel()->text(), QString::fromUtf8(row.sub));
        }
        if (row.large) {
            EXPECT_EQ(status.statusLabel()->text(), QString::fromUtf8(row.large));
        }
        EXPECT_EQ(status.isRotating(), row.turning);
        const int before = taps;
        // click() also works on a hidden button, so a row that is not tappable proves that the
        // callback from showStatus() is not called, and not merely that the button is out of
        // sight.
        status.statusBtn()->click();
        EXPECT_EQ(taps - before, row.tappable ? 1 : 0);
    }
    // An error without a text names its domain and code.
    status.showStatus(1);
    status.showError({QStringLiteral("live"), 7, {}});
    EXPECT_TRUE(status.statusLabel()->text().contains(QStringLiteral("live error 7")))
        << status.statusLabel()->text().toStdString();
    const int before = taps;
    status.statusBtn()->click();
    EXPECT_EQ(taps, before);
}

// Over a still picture the turning icon's steps put only its square on the screen, the same
// pixels as Qt's own repaint of the whole status over that picture.
TEST(PlayStatusView, TheTurningIconOverAStillPictureDrawsOnlyItself) {
    QWidget window;
    window.resize(375, 211);
    QLabel picture(&window); // a still, bright picture under the status
    // The hue changes with every column, so an icon drawn over the wrong part of the picture, or a
    // background left over from an earlier step, gives different pixels.
    QImage bars(375, 211, QImage::Format_RGB32);
    for (int x = 0; x < bars.width(); ++x)
        for (int y = 0; y < bars.height(); ++y)
            bars.setPixel(x, y, QColor::fromHsv((x * 2) % 360, 255, 255).rgb());
    picture.setPixmap(QPixmap::fromImage(bars));
    picture.setGeometry(window.rect());
    QVPlayStatusView status(&window);
    status.setGeometry(30, 75, 315, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    status.showStatus(3);
    // Waits until at least 5 steps were drawn by the status itself, so the screen shows the result
    // of that drawing and not only of the first full paint.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.turnStepsDrawnAlone() >= 5; }, 5000));
    const QRect icon(status.statusIcon()->mapTo(&window, QPoint()), status.statusIcon()->size());
    // The first image is read back from the screen and the second is painted afresh by Qt. They
    // are taken one straight after the other, with no wait in which the icon could turn further,
    // and both are cut to the icon's square.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().copy(icon);
    const QImage byQt = window.grab().toImage().copy(icon);
    // Both sides are converted to one format, so that the comparison is about colours and not
    // about how each grab stores them.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), byQt.convertToFormat(QImage::Format_RGB32));
    status.showStatus(4);
    EXPECT_FALSE(status.isRotating());
}

TEST(QualityPicker, RowArithmetic) {
    struct Row {
        int n;
        qreal width;
        qreal caption;
        QList<qreal> buttons;
    };
    const QSizeF landscape(568, 320);
    // The caption and n buttons are 74 wide and 89 apart, centred as (568 - 89 * (n + 1)) / 2. For
    // 3 that is (568 - 356) / 2 = 106, with buttons at 195, 284 and 373; for 0 it is 239.5. Eight
    // buttons would need 801, so the row starts at 0 without gaps, and its last button still ends
    // at 666, past the width. The top is (320 - 30) / 2 = 145.
    for (const Row &row : {Row{3, 568, 106, {195, 284, 373}}, Row{1, 568, 195, {284}},
                           Row{8, 568, 0, {74, 148, 222, 296, 370, 444, 518, 592}}, Row{0, 568, 239.5, {}}}) {
        SCOPED_TRACE(row.n);
        const SourcequalityRowLayout layout = sourcequalityRowLayout(row.n, row.width, landscape);
        EXPECT_EQ(layout.caption, QRectF(row.caption, 145, 74, 30));
        ASSERT_EQ(layout.buttons.size(), row.buttons.size());
        for (qsizetype i = 0; i < row.buttons.size(); ++i)
            EXPECT_EQ(layout.buttons[i], QRectF(row.buttons[i], 145, 74, 30));
    }
}

TEST_F(PatternTest, PickerReportsAndSelects) {
    SourcequalityView *picker = view->controlView()->sourequalityView();
    const QVariantList qualities{QVariantMap{{"title", "高清"}}, QVariantMap{{"title", "超清"}}};
    picker->setQualities(qualities);
    std::optional<std::optional<QVariantMap>> reported;
    picker->showWithCurrentQuality(QStringLiteral("超清"), [&](const auto &q) { reported = q; });
    EXPECT_FALSE(picker->qualityBtnContainer()[0]->isSelected());
    EXPECT_TRUE(picker->qualityBtnContainer()[1]->isSelected());
    EXPECT_EQ(picker->parentWidget(), window);
    // The quality clicked is the current one. It is reported like any other choice and the picker
    // closes.
    picker->qualityBtnContainer()[1]->click();
    ASSERT_TRUE(reported && *reported);
    EXPECT_EQ((*reported)->value("title").toString(), QStringLiteral("超清"));
    EXPECT_EQ(picker->parentWidget(), nullptr);

    reported.reset();
    // A current title that is not in the list selects no button, and the picker still opens.
    picker->showWithCurrentQuality(QStringLiteral("蓝光"), [&](const auto &q) { reported = q; });
    for (ui::Button *b : picker->qualityBtnContainer())
        EXPECT_FALSE(b->isSelected());
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(reported);
    EXPECT_FALSE(*reported);
}

TEST_F(PatternTest, QualitySwitchFailureKeepsThePreviousTitle) {
    answerAddresses();
    view->dataManager()->setAnchorRoomModel(anchor);
    bool prepared = false;
    // A first successful fetch gives the manager a quality title, which is the value that must
    // survive the failed switch.
    view->dataManager()->initStreamInfoWithCompletion([&](const auto &) { prepared = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return prepared; }, 3000));
    const QString before = view->dataManager()->qualityTag();
    // With the cached streams gone, the switch has to ask the service again and receives the error
    // reply set on the next line.
    view->dataManager()->removeAllCachedStreams();
    answerError(121001);
    int back = 0;
    view->goBackBlock = [&] { ++back; };
    playIn({320, 180});
    view->switchToQuality(QStringLiteral("超清"));
    // The failure arrives over HTTP and then schedules a delayed back action. Waiting until
    // exactly one call is pending makes sure it is there before the manual clock moves; advancing
    // earlier would miss it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return DelayedCalls::pendingCount(view, "backButtonAction") == 1; }, 3000));
    EXPECT_EQ(view->dataManager()->qualityTag(), before);
    // The view is inline, so the back action leaves the room and the block runs once.
    clock.advance(2.0);
    EXPECT_EQ(back, 1);
}

TEST_F(PatternTest, EmptyQualityListOpensNothing) {
    playIn({320, 180});
    view->fullScreenAction();
    ASSERT_EQ(view->currentScreenPattern(), 2);
    // Empties the quality list after playback started, so the action that normally opens the
    // picker has nothing to offer and the picker gets no parent.
    view->dataManager()->resetStatus();
    view->sourcequalityActioin();
    EXPECT_EQ(view->controlView()->sourequalityView()->parentWidget(), nullptr);
}

TEST(BarrageFeed, Descriptors) {
    QVPlayerControlView overlay;
    long r = 0;
    // Fixes the random number that sets the sprite speed. The lambda reads r by reference, so a
    // later assignment changes the next descriptor.
    overlay.setRandomSource([&] { return r; });
    auto rich = [](const QString &content, const QString &item, const QString &colour) {
        auto m = std::make_shared<RCRichMessage>();
        m->setContent(content);
        m->setItemID(item);
        auto extra = std::make_shared<RichMessageExtra>();
        extra->setTextColor(colour);
        m->setMessageExtra(extra);
        return m;
    };
    struct Row {
        const char *what;
        std::shared_ptr<RCMessageContent> line;
        bool made;
        QColor colour;
    };
    // The colour is accepted as bare hex digits, with a hash or with 0x. Text without hex digits
    // and a missing colour both fall back to white. Content that is empty or only whitespace gives
    // no descriptor at all.
    const QList<Row> rows = {
        {"plain", rich("666", "199", "ff0000"), true, QColor(255, 0, 0)},
        {"hash", rich("666", "100", "#00ff00"), true, QColor(0, 255, 0)},
        {"0x", rich("666", "100", "0x0000ff"), true, QColor(0, 0, 255)},
        {"no digits", rich("666", "100", "zz"), true, QColor(Qt::white)},
        {"no colour", rich("666", "100", QString()), true, QColor(Qt::white)},
        {"blank", rich(" \n ", "100", "ff0000"), false, {}},
        {"empty", rich(QString(), "100", "ff0000"), false, {}},
        {"im text", RCTextMessage::messageWithContent("hi"), true, QColor(Qt::white)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto d = overlay.walkTextSpriteDescriptorWithDirection(1, row.line.get(), 0);
        ASSERT_EQ(d.has_value(), row.made);
        if (!d)
            continue;
        EXPECT_EQ(d->spriteName(), QStringLiteral("BarrageWalkTextSprite"));
        EXPECT_EQ(d->params().value("textColor").value<QColor>(), row.colour);
        EXPECT_EQ(d->params().value("direction").toInt(), 1);
        // A delay of 0 is left out of the parameters rather than stored, whereas the gift line
        // below passes 0.5 and finds it there.
        EXPECT_FALSE(d->params().contains("delay"));
    }
    const auto gift =
        overlay.walkTextSpriteDescriptorWithDirection(1, rich("送出火箭", "1001", "").get(), 0.5);
    ASSERT_TRUE(gift);
    const auto text = gift->params().value("attributedText").value<BarrageAttributedText>();
    // The gift line has a second run after its text, with bounds 30 by 24 and moved by -6
    // vertically. The speed is at its lower end because r is still 0.
    ASSERT_EQ(text.runs().size(), 2);
    EXPECT_EQ(text.runs()[1].bounds, QRectF(0, -6, 30, 24));
    EXPECT_DOUBLE_EQ(gift->params().value("delay").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(gift->params().value("speed").toDouble(), 50);
    // The largest 31-bit value gives the upper end of the speed range: 0 gave 50 and this gives
    // 150.
    r = 2147483647;
    EXPECT_DOUBLE_EQ(overlay.walkTextSpriteDescriptorWithDirection(1, rich("a", "100", "").get(), 0)
                         ->params()
                         .value("speed")
                         .toDouble(),
                     150);
    EXPECT_FLOAT_EQ(QVPlayerControlView::barrageDelay(5), 0.5f);
    // The delay is worked out in float, a tenth of a second per step. Comparing as double against
    // the same float product checks the exact value, which the double literal 0.3 would not match.
    EXPECT_EQ(double(QVPlayerControlView::barrageDelay(3)), double(3.0f * 0.1f));
}

TEST(BarrageFeed, FloodWaitsAtMostThreeHundredLines) {
    QVPlayerControlView overlay;
    overlay.resize(667, 375);
    overlay.startDanmu();
    for (int i = 0; i < 400; ++i)
        overlay.autoSendBarrage(RCTextMessage::messageWithContent(QStringLiteral("line %1").arg(i)));
    ASSERT_NE(overlay.danmuView()->dispatcher(), nullptr);
    // A line moves from the waiting list to the active sprites when it starts, so only the sum of
    // both tells how many lines were taken in.
    auto fed = [&] {
        return overlay.danmuView()->dispatcher()->waitingSprites().size() +
               overlay.danmuView()->spritesNumberWithName();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return fed() >= 300; }, 2000));
    // Reaching 300 is not enough: further events are handled before the exact check, so that a
    // late line beyond the limit would show up. Of the 400 lines sent, 100 are in neither place.
    QCoreApplication::processEvents();
    EXPECT_EQ(fed(), 300);
}

TEST(DebugStatistics, OneLabelOneTimerAndNoQuery) {
    QVPlayerControlView overlay;
    overlay.showPlayerDebugInfo();
    QPointer<ui::Label> label = overlay.debugLabel();
    // A second call while the statistics are open must reuse the label and not stack another one.
    // Entering the portrait pattern then removes the label and stops the timer.
    overlay.showPlayerDebugInfo();
    EXPECT_EQ(overlay.debugLabel(), label);
    EXPECT_TRUE(overlay.isStatTimerRunning());
    overlay.showPortrait();
    EXPECT_EQ(overlay.debugLabel(), nullptr);
    EXPECT_FALSE(overlay.isStatTimerRunning());
    // Scheme, host and path remain. The user name, password, port, query and fragment are dropped,
    // so the address can be shown on screen without them.
    EXPECT_EQ(QVPlayerControlView::addressForDisplay(
                  QUrl("http://u:p@127.0.0.1:8080/stream/1/259.flv?token=secret#x")),
              QStringLiteral("http://127.0.0.1/stream/1/259.flv"));
}

TEST_F(PatternTest, FullScreenBarSendsTypedLinesAndKeepsTheBarsUp) {
    playIn({320, 180});
    view->fullScreenAction();
    QVPlayerControlView *overlay = view->controlView();
    QList<QString> sent;
    int fadeResets = 0;
    // Replaces the block that would send to the room, so the text of each message is collected
    // here instead.
    overlay->sendCustomMessageBlock = [&](const std::shared_ptr<ZVCustomMessageModel> &message, const auto &,
                                          const auto &) { sent.append(message->cotnent()); };
    // The view's own block is kept and called from the counting one, so the bars still get their
    // time extended. It is tested first, because calling an empty std::function throws.
    const auto resetFade = overlay->resetAutoFadeBlock;
    overlay->resetAutoFadeBlock = [&] {
        ++fadeResets;
        if (resetFade)
            resetFade();
    };
    auto *keyboard = qobject_cast<LandscapeChatKeyBoard *>(overlay->chatToolBar());
    ASSERT_NE(keyboard, nullptr);
    ChatToolBar *bar = keyboard->chatToolBar();
    ASSERT_NE(bar, nullptr);
    // The bar offers the standard items, and its lines go to the room model.
    EXPECT_NE(dynamic_cast<ChatKeyBoardStandardSource *>(keyboard->dataSource()), nullptr);
    bar->setTextViewContent(QStringLiteral("全屏发一条"));
    bar->handelSenderBarClick();
    EXPECT_EQ(sent, QList<QString>{QStringLiteral("全屏发一条")});
    overlay->chatKeyBoardTextViewDidBeginEditing(bar->textView());
    // The count is 1 after both sending and starting to edit, so only the start of editing extends
    // the time of the bars.
    EXPECT_EQ(fadeResets, 1);
    // Returns to inline before the reset, so the shared overlay gives up its chat bar the normal
    // way.
    view->backButtonAction();
    view->resetPlayer();
}
