// The portrait keyboard in a room of the stand-in service: the picker shows the room's game's
// phrases once the room's information arrives, and a picked phrase reaches the chat relay as
// coloured barrage.
#include "RoomKeyboardFixture.h"

#include "interaction/hotbarrage/ColorButton.h"
#include "interaction/hotbarrage/HotBarrageCell.h"
#include "interaction/hotbarrage/HotBarrageFooterView.h"
#include "interaction/hotbarrage/HotBarrageView.h"
#include "interaction/hotbarrage/ZVHotword.h"
#include "interaction/keyboard/ChatKeyBoard.h"

#include "platform/ui/views/Button.h"

#include <QJsonDocument>

using namespace roomtest;
using keyboardtest::RoomKeyboardFixture;

namespace {
// The room screen's part: every composed line goes to the room model.
class RoomSender : public ChatKeyBoardDelegate {
public:
    void chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message,
                                       const std::function<void()> &success,
                                       const std::function<void()> &error) override {
        model().sendCustomMessage(message, success, error);
    }
};
} // namespace

TEST_F(RoomKeyboardFixture, PickedPhraseReachesTheRelayAsColouredBarrage) {
    logInSampleUser();
    RoomSender sender;
    ChatKeyBoard keyboard(QRectF(0, 618, 375, 275));
    keyboard.setDelegate(&sender);
    HotBarrageView *picker = keyboard.hotBarrageView();
    ASSERT_TRUE(loadRoom("10001")); // game "1": forty phrases
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->cells().isEmpty(); }, 5000));
    EXPECT_EQ(picker->dataSource().size(), model().hotwords().size());
    EXPECT_EQ(picker->cells().size(), picker->dataSource().size());
    ASSERT_TRUE(joinChat());

    Recorder otherRec;
    auto other = service.makeClient();
    ASSERT_TRUE(service.connect(*other, "20050", otherRec));
    ASSERT_TRUE(service.join(*other, "chat10001", otherRec));
    other->registerMessageType<RCRichMessage>();
    other->setReceiveMessageDelegate(&otherRec, nullptr);

    picker->hotBarrageFooterView()->colorBtnLists().at(BarrageColorStyleRed)->click();
    const QString phrase = picker->dataSource().at(0)->word();
    picker->cells().at(0)->findChild<ui::Button *>()->click();
    ASSERT_TRUE(otherRec.waitForUserLines(1));
    const auto wire = std::dynamic_pointer_cast<RCRichMessage>(otherRec.userLines().back().message.content);
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->content(), phrase);
    EXPECT_EQ(wire->itemID(), QStringLiteral("100"));
    EXPECT_EQ(QJsonDocument::fromJson(wire->extra().toUtf8()).object().value("textColor").toString(),
              QStringLiteral("ff0000"));
}
