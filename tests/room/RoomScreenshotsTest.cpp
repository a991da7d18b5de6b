// Pictures of the room screen in its states, written when ZORV_SCREENSHOT_DIR is set; the test
// also checks that each state is the one pictured.

#include "RoomScreenFixture.h"

#include "app/ui/RFTextView.h"
#include "interaction/keyboard/ChatToolBar.h"

using namespace roomtest;

TEST_F(RoomScreen, Screenshots) {
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->state() == QVPlayerView::StatePlaying; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 1; }, 5000));
    auto viewer = joinAs("20050", "chat10001");
    for (int i = 0; i < 24; ++i)
        say(*viewer, "chat10001", QStringLiteral("第%1条弹幕 666").arg(i + 1));
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("第24条弹幕 666"); }));
    animateFor(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return picturesSomething(player); }, 5000))
        << "the video shows a picture";
    // The list follows the end through the 24 lines that came at once, and counts none as unread.
    EXPECT_TRUE(poolUntil([&] { return visibleLines(room).contains("第24条弹幕 666"); }))
        << visibleLines(room).join(" | ").toStdString();
    EXPECT_FALSE(room->unReadMesssageBtn()->isVisible()) << room->unReadMesssageBtn()->title().toStdString();
    EXPECT_EQ(room->anchorBanner()->nickName()->text(), "凌霜");

    // Reading older lines: new ones count on the unread button.
    room->tableView()->setContentOffset(QPointF(0, 0));
    say(*viewer, "chat10001", "新消息");
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("新消息"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->unReadMesssageBtn()->isVisible(); }, 2000));
    EXPECT_TRUE(room->unReadMesssageBtn()->title().endsWith("条未读消息"));
    save("room-unread");
    room->hanleUnReadMesssageBtnTaped();
    animateFor(1);
    EXPECT_FALSE(room->unReadMesssageBtn()->isVisible());
    EXPECT_TRUE(visibleLines(room).contains("新消息"));
    save("room-chat-end");

    // Typing: the list rises over the video down to the keyboard.
    ui::Screen::mainScreen().activateWindow(); // focus needs an active window under X
    (void)QTest::qWaitForWindowActive(&ui::Screen::mainScreen(), 2000);
    RFTextView *input = room->chatToolBar()->findChild<ChatToolBar *>()->textView();
    ASSERT_TRUE(ui::becomeFirstResponder(input));
    animateFor(0.5);
    input->insertPlainText(QStringLiteral("主播好"));
    EXPECT_EQ(ui::frame(room->anchorBanner()).height(), 0);
    EXPECT_TRUE(input->isVisible());
    EXPECT_EQ(input->toPlainText(), "主播好");
    save("room-keyboard");
    room->keyBoardHidden();
    animateFor(0.5);
    EXPECT_EQ(ui::frame(room->anchorBanner()).height(), 60);

    // Landscape: the video fills the turned screen; the details hide.
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    animateFor(0.5);
    EXPECT_TRUE(room->tableView()->isHidden());
    EXPECT_EQ(ui::frame(player).size(), QSizeF(667, 375));
    EXPECT_TRUE(picturesSomething(player));
    save("room-landscape");
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    animateFor(0.5);
    EXPECT_FALSE(room->tableView()->isHidden());
    EXPECT_EQ(ui::frame(player).size(), QSizeF(375, 375 * 0.5625));

    // The window over the app.
    presenter().moveToWindowModeWithCompletionBlock({});
    animateFor(ZVDraggableManager::kProgrammaticMoveSeconds);
    EXPECT_TRUE(presenter().isSmall());
    EXPECT_TRUE(picturesSomething(player));
    save("room-window-over-app");
    presenter().moveToFullModeWithCompletionBlock({});
    animateFor(ZVDraggableManager::kProgrammaticMoveSeconds);

    // A portrait stream goes to the portrait full screen.
    room->leaveLivingRoom();
    animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds);
    room = open("10013");
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->preferedFullScreenPattern() == 3; }, 15000));
    player->fullScreenAction();
    animateFor(0.5);
    EXPECT_EQ(player->currentScreenPattern(), 3);
    EXPECT_TRUE(room->anchorBanner()->isHidden());
    EXPECT_TRUE(picturesSomething(player));
    save("room-full-portrait");
    player->backButtonAction();
    animateFor(0.5);
    room->leaveLivingRoom();
    animateFor(ZVLivingRoomViewController::kLeaveSlideSeconds);

    // A closed room: the service's message as a toast.
    open("10011");
    ASSERT_TRUE(QTest::qWaitFor([] { return !TipManager::bars().isEmpty(); }, 5000));
    animateFor(0.3);
    EXPECT_TRUE(TipManager::bars().constFirst()->isVisible());
    save("room-closed-toast");
}
