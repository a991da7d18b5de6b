// The room screen with its portrait keyboard: a typed line and a picked
// coloured phrase reach a second viewer through the chat relay. With ZORV_SCREENSHOT_DIR set
// (scripts/screenshots) it also leaves pictures of the keyboard in the room.
#include "RoomKeyboardFixture.h"
#include "Screenshot.h"

#include "interaction/hotbarrage/ColorButton.h"
#include "interaction/hotbarrage/HotBarrageCell.h"
#include "interaction/hotbarrage/HotBarrageFooterView.h"
#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "interaction/keyboard/ChatKeyBoard.h"
#include "interaction/keyboard/ChatToolBar.h"

#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomViewController.h"

#include <QApplication>
#include <QDir>

using namespace roomtest;
using keyboardtest::RoomKeyboardFixture;

namespace {
class RootScreen : public ui::ViewController {};

void save(const QString &name) {
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("ZORV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    zorvtest::animationsEnded(); // the keyboard's and the cursor's moves, for the picture
    QDir().mkpath(dir);
    ui::Screen::mainScreen().grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

TEST_F(RoomKeyboardFixture, RoomScreenKeyboardSendsTypedAndPickedLines) {
    clock.reset(); // the room screen runs on real time here
    logInSampleUser();
    auto *window = new ui::Window;
    window->setRootViewController(new RootScreen);
    window->makeKeyAndVisible();
    ui::Screen::mainScreen().show();
    QApplication::setActiveWindow(&ui::Screen::mainScreen());

    Recorder otherRec;
    auto other = service.makeClient();
    ASSERT_TRUE(service.connect(*other, "20050", otherRec));
    ASSERT_TRUE(service.join(*other, "chat10001", otherRec));
    other->registerMessageType<RCRichMessage>();
    other->setReceiveMessageDelegate(&otherRec, nullptr);

    ZVLivingRoomViewController::presentRoom(QStringLiteral("10001"));
    ChatKeyBoard *keyboard = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom();
            keyboard = room ? room->chatToolBar() : nullptr;
            return keyboard && !keyboard->hotBarrageView()->cells().isEmpty();
        },
        10000));
    // The room's opening move and its chat join.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !ZVDraggableManager::manager().isAnimation() &&
                   service.relay->memberCount("chat10001") == 2 &&
                   poolTexts().contains(QStringLiteral("弹幕连接成功"));
        },
        10000));
    save(QStringLiteral("keyboard-room"));

    ChatToolBar *bar = keyboard->chatToolBar();
    ASSERT_TRUE(ui::becomeFirstResponder(bar->textView()));
    bar->textView()->insertPlainText(QStringLiteral("大家好")); // as an input method types it
    save(QStringLiteral("keyboard-room-typing"));
    QTest::keyClick(bar->textView(), Qt::Key_Return);
    ASSERT_TRUE(otherRec.waitForUserLines(1));
    const double typedAt = Clock::now(); // after the room's send attempt

    bar->toolbarBtnClick(bar->faceBtn());
    keyboard->hotBarrageView()->hotBarrageFooterView()->colorBtnLists().at(BarrageColorStyleGreen)->click();
    save(QStringLiteral("keyboard-room-picker"));
    // One line every 2 s: the picked line waits until the room takes the next.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Clock::now() - typedAt >= LivingRoomViewModel::kSendIntervalSeconds; }, 5000));
    keyboard->hotBarrageView()->cells().at(1)->findChild<ui::Button *>()->click();
    ASSERT_TRUE(otherRec.waitForUserLines(2));
    const auto typed = std::dynamic_pointer_cast<RCRichMessage>(otherRec.userLines().at(0).message.content);
    const auto picked = std::dynamic_pointer_cast<RCRichMessage>(otherRec.userLines().at(1).message.content);
    ASSERT_TRUE(typed && picked);
    EXPECT_EQ(typed->content(), QStringLiteral("大家好"));
    EXPECT_EQ(typed->itemID(), QStringLiteral("199"));
    EXPECT_EQ(picked->content(), keyboard->hotBarrageView()->dataSource().at(1)->word());
    EXPECT_EQ(picked->itemID(), QStringLiteral("100"));
    EXPECT_TRUE(picked->extra().contains(QStringLiteral("008100")));

    if (ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom())
        room->leaveLivingRoom();
    EXPECT_TRUE(QTest::qWaitFor([] { return ZVLivingRoomViewController::currentRoom() == nullptr; }, 5000));
    delete window;
}
