// The room screen and its presenter against the stand-in service: what a user sees after a
// tap, what the chat list and the sheets do, and how the room is dragged, tapped and closed.

#include "NetworkWait.h"
#include "RoomScreenFixture.h"

#include "player/QVPlayerControlView.h"
#include "room/LivingRoomInfoLoader.h"

#include "interaction/reward/WatchingRewardModel.h"
#include "interaction/reward/ZVWatchingRewardView.h"
#include "platform/foundation/ManualClock.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxState.h"

#include <QDateTime>
#include <QPaintEvent>
#include <QTcpServer>

using namespace roomtest;

// A tap on a room: the room slides in, loads in its order, shows its anchor and its lines.
TEST_F(RoomScreen, OpensLoadsInOrderAndShowsTheRoomsLines) {
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->view()->parentWidget(), window);
    EXPECT_EQ(ui::frame(room->view()), QRectF(0, 0, 375, 667));
    EXPECT_EQ(room->playerView()->parentWidget(), room->view());
    EXPECT_EQ(ui::frame(room->anchorBanner()), QRectF(0, 375 * 0.5625, 375, 60));
    EXPECT_EQ(ui::frame(room->tableView()).bottom(), 667 - 49);
    EXPECT_EQ(ui::frame(room->chatToolBar()).top(), 667 - 49);
    EXPECT_TRUE(RoomScreenState::shared().isRoomShown());

    ASSERT_TRUE(waitForRoomInfo("10001"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->anchorBanner()->nickName()->text() == "凌霜"; }, 5000));
    ASSERT_TRUE(service.server.requestLog().waitFor("/live/room/enter"));
    ASSERT_TRUE(service.server.requestLog().waitFor("/api/share"));
    // Nothing goes out before the room's information has arrived.
    EXPECT_EQ(requestIndex("/api/room"), 0);
    for (const char *path : {"/live/chat/token", "/api/share", "/live/room/enter"})
        EXPECT_GT(requestIndex(path), 0) << path;

    ASSERT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 1; }, 5000));
    auto viewer = joinAs("20050", "chat10001");
    say(*viewer, "chat10001", "主播好 <b>%1</b>");
    ASSERT_TRUE(poolUntil([&] { return visibleLines(room).join('|').contains("主播好 <b>%1</b>"); }));
    const QStringList lines = visibleLines(room);
    EXPECT_EQ(lines.first(), "欢迎加入凌霜的直播间");
    EXPECT_TRUE(lines.contains("弹幕连接成功"));
    save("room-chat");
}

// A closed room: the server's message as a toast, no video, and the room leaves 2.0 s later.
TEST_F(RoomScreen, AClosedRoomShowsTheMessageAndLeavesTwoSecondsLater) {
    ZVLivingRoomViewController *room = open("10011");
    QPointer<ZVLivingRoomViewController> guard(room);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TipManager::bars().isEmpty(); }, 5000));
    EXPECT_TRUE(room->playerView()->videoURL().isEmpty());
    clock->advance(ZVLivingRoomViewController::kLeaveDelay - 0.1);
    EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), room);
    clock->advance(0.1 + ZVLivingRoomViewController::kLeaveSlideSeconds);
    EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    EXPECT_FALSE(RoomScreenState::shared().isRoomShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 2000));
}

// A room opened before its service listens asks again, 2 and then 8 s later, and then loads
// as any room does.
TEST_F(RoomScreen, ARoomOpenedBeforeItsServiceListensLoadsOnceItDoes) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    ZVHTTPAPIManager::manager().setBaseURLForTesting(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort())));
    probe.close(); // nothing listens there: connection refused
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return DelayedCalls::pendingCount(room->findChild<LivingRoomInfoLoader *>(), "roomInformation") ==
                   1;
        },
        5000));
    // The toast says so in the program's words, not the network library's ("Connection refused").
    QStringList toasts;
    for (QWidget *bar : TipManager::bars())
        for (const QLabel *label : bar->findChildren<QLabel *>())
            toasts << label->text();
    EXPECT_TRUE(toasts.contains(QStringLiteral("网络异常，请稍后重试"))) << toasts.join(' ').toStdString();
    // Asked again 1, 2, 4 s apart, as the room's other connections are.
    clock->advance(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return DelayedCalls::pendingCount(room->findChild<LivingRoomInfoLoader *>(), "roomInformation") ==
                   1;
        },
        5000));
    clock->advance(2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return DelayedCalls::pendingCount(room->findChild<LivingRoomInfoLoader *>(), "roomInformation") ==
                   1;
        },
        5000));

    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(service.server.baseUrl())); // it listens now
    clock->advance(3.9);
    QTest::qWait(20);
    EXPECT_EQ(service.server.requestLog().count("/api/room"), 0);
    clock->advance(0.1);
    ASSERT_TRUE(waitForRoomInfo("10001"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->anchorBanner()->nickName()->text() == "凌霜"; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 1; }, 5000));
    EXPECT_EQ(DelayedCalls::pendingCount(room->findChild<LivingRoomInfoLoader *>(), "roomInformation"), 0);
    EXPECT_EQ(service.server.requestLog().count("/api/room"), 1);
}

// Leaving cancels the pending chat retry and the delayed leave, and a quit screen is inert.
TEST_F(RoomScreen, LeavingCancelsPendingWorkAndLeavesOnce) {
    client.setServerUrl(QUrl("ws://127.0.0.1:1/")); // the chat cannot connect
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_TRUE(QTest::qWaitFor([&] { return room->retryInitChatRoomCount() == 2; }, 5000));
    room->deleyLeaveLivingRoom();
    EXPECT_EQ(DelayedCalls::pendingCount(room, "leaveLivingRoom"), 1);

    room->leaveLivingRoom(); // the back action during the delayed leave
    room->leaveLivingRoom();
    EXPECT_EQ(DelayedCalls::pendingCount(room), 0);
    clock->advance(ZVLivingRoomViewController::kLeaveSlideSeconds);
    EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    ASSERT_TRUE(service.server.requestLog().waitFor("/live/room/leave"));
    QTest::qWait(20);
    clock->advance(60);
    QTest::qWait(20);
    EXPECT_EQ(service.server.requestLog().count("/live/room/leave"), 1);
    EXPECT_EQ(service.server.requestLog().count("/live/chat/token"), 1);
}

// A room that goes away without the presenter closing it (its view with its window, as when the
// program ends, or the room itself) still ends its visit: the chat room and the leave call, the
// presenter without a room, the shared player alive and out of the room's view. Neither way may
// run room code on a room half destroyed (the sanitizer build's start with a room shows that).
TEST_F(RoomScreen, ARoomWhoseWindowOrItselfGoesAwayEndsItsVisit) {
    for (const bool roomItself : {false, true}) {
        SCOPED_TRACE(roomItself ? "the room destroyed" : "its window destroyed");
        if (!window) {
            window = new ui::Window;
            window->setRootViewController(makeRoot());
            window->makeKeyAndVisible();
            ui::Application::shared().setDelegateWindow(window);
        }
        service.server.requestLog().clear();
        QPointer<ZVLivingRoomViewController> room = open("10001");
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 1; }, 5000));
        QPointer<QWidget> view = room->view();
        const QPointer<QVPlayerView> player = room->playerView();

        if (roomItself) {
            delete room.data();
        } else {
            delete window;
            window = nullptr;
            EXPECT_TRUE(room->isQuit());
        }
        EXPECT_TRUE(view.isNull());
        EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
        EXPECT_FALSE(RoomScreenState::shared().isRoomShown());
        ASSERT_TRUE(QTest::qWaitFor([&] { return room.isNull(); }, 2000));
        ASSERT_FALSE(player.isNull());
        EXPECT_EQ(player->parentWidget(), nullptr);
        ASSERT_TRUE(service.server.requestLog().waitFor("/live/room/leave"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 0; }, 5000));
    }
}

// Opening a room while another loads: the first screen quits and its replies change nothing.
TEST_F(RoomScreen, ARoomOpenedOverAnotherTakesTheModelAndTheBanner) {
    QPointer<ZVLivingRoomViewController> first = open("10001");
    ZVLivingRoomViewController *second = open("10002");
    ASSERT_NE(second, first.data());
    ASSERT_TRUE(first.isNull() || first->isQuit());
    ASSERT_TRUE(waitForRoomInfo("10002"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->anchorBanner()->nickName()->text() == "北岛"; }, 5000));
    ASSERT_TRUE(zorvtest::repliesHandled()); // the first room's late answers too
    EXPECT_EQ(model().anchorModel()->jump_id(), "10002");
    EXPECT_EQ(second->anchorBanner()->model()->jump_id(), "10002");
}

// A master's sheet: silence for an hour goes to the service with the line's sender.
TEST_F(RoomScreen, LineSheetsFollowTheRoleAndReachTheService) {
    logInSampleUser();
    ZVLivingRoomViewController *room = open("10005");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().isRoomMaster(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10005") == 1; }, 5000));
    auto viewer = joinAs("20050", "chat10005");
    say(*viewer, "chat10005", "捣乱");
    ASSERT_TRUE(poolUntil([&] { return visibleLines(room).join('|').contains("捣乱"); }));
    const int row = int(poolTexts().indexOf("捣乱"));

    // Status lines raise nothing.
    room->didSelectLine(0);
    EXPECT_TRUE(ui::AlertBase::visibleAlerts().isEmpty());

    room->didSelectLine(row);
    ASSERT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
    ui::AlertBase *sheet = ui::AlertBase::visibleAlerts().last();
    EXPECT_EQ(sheet->tag(), ZVLivingRoomViewController::ManageSheet);
    sheet->clickButtonAtIndex(0); // "禁言"
    sheet = ui::AlertBase::visibleAlerts().last();
    EXPECT_EQ(sheet->tag(), ZVLivingRoomViewController::SilenceSheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "1小时");
    animateFor(0.5);
    save("room-sheet");
    sheet->clickButtonAtIndex(1);
    ASSERT_TRUE(service.server.requestLog().waitFor("/live/chat/silence"));
    const QJsonObject params = service.server.requestLog().entries("/live/chat/silence").last().params;
    EXPECT_EQ(params.value("user_id").toVariant().toString(), "20050");
    EXPECT_EQ(params.value("room_id").toVariant().toString(), "10005");
    EXPECT_EQ(params.value("time").toVariant().toLongLong(), 3600);
    EXPECT_EQ(room->currentHoldMessage(), nullptr);
}

// A viewer's sheet: blocking shows the tip; the same sender's line then offers to unblock.
TEST_F(RoomScreen, AViewerBlocksAndUnblocksASender) {
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 1; }, 5000));
    auto viewer = joinAs("20050", "chat10001");
    say(*viewer, "chat10001", "看我");
    ASSERT_TRUE(poolUntil([&] { return visibleLines(room).join('|').contains("看我"); }));
    const int row = int(poolTexts().indexOf("看我"));
    const QString name = model().messageArray()->at(row)->senderUserInfo()->name;

    room->didSelectLine(row);
    ui::AlertBase *sheet = ui::AlertBase::visibleAlerts().last();
    EXPECT_EQ(sheet->tag(), ZVLivingRoomViewController::BlockSheet);
    sheet->clickButtonAtIndex(0);
    const QString tip = name.isEmpty() ? QStringLiteral("屏蔽成功") : "屏蔽用户" + name + "成功";
    EXPECT_EQ(toastCount(tip), 1);
    EXPECT_TRUE(model().roomAuthorityManager().isBlockUserWithID("20050"));

    room->didSelectLine(row);
    sheet = ui::AlertBase::visibleAlerts().last();
    EXPECT_EQ(sheet->tag(), ZVLivingRoomViewController::UnblockSheet);
    sheet->clickButtonAtIndex(1); // "举报": the report sheet, the line still held
    EXPECT_EQ(ui::AlertBase::visibleAlerts().last()->tag(), ZVLivingRoomViewController::ReportSheet);
    EXPECT_NE(room->currentHoldMessage(), nullptr);
    ui::AlertBase::visibleAlerts().last()->clickButtonAtIndex(0);
    EXPECT_EQ(room->currentHoldMessage(), nullptr);
}

// The keyboard's frame moves the list: raised over the video, then back under the banner.
TEST_F(RoomScreen, TheListFollowsTheKeyboard) {
    ZVLivingRoomViewController *room = open("10001");
    room->keyboardFrameChanged(QRectF(0, 300, 375, 275));
    EXPECT_EQ(ui::frame(room->anchorBanner()), QRectF(0, 0, 375, 0));
    EXPECT_EQ(ui::frame(room->tableView()), QRectF(0, 0, 375, 300));
    EXPECT_DOUBLE_EQ(ui::alpha(room->tableView()), 0.8);
    room->keyboardFrameChanged(QRectF(0, 667 - 49, 375, 275));
    EXPECT_EQ(ui::frame(room->anchorBanner()), QRectF(0, 375 * 0.5625, 375, 60));
    EXPECT_EQ(ui::frame(room->tableView()), QRectF(0, 375 * 0.5625 + 60, 375, 667 - 375 * 0.5625 - 60 - 49));
    EXPECT_DOUBLE_EQ(ui::alpha(room->tableView()), 1);

    // In the window the keyboard moves nothing.
    RoomScreenState::shared().setPresentation(RoomScreenState::Presentation::Window);
    room->keyboardFrameChanged(QRectF(0, 300, 375, 275));
    RoomScreenState::shared().setPresentation(RoomScreenState::Presentation::Full);
    EXPECT_EQ(ui::frame(room->anchorBanner()).height(), 60);
}

// The lines that come in one pass reach the list as one change, judged once by where the list
// was before them: following the end it shows the new end and counts nothing, however many
// came; reading above it, it counts them all.
TEST_F(RoomScreen, LinesOfOnePassAreJudgedOnce) {
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_TRUE(waitForRoomInfo("10001"));
    ASSERT_TRUE(poolUntil([] { return poolTexts().contains("弹幕连接成功"); }));
    int n = 0;
    const auto lastLine = [&n] { return QStringLiteral("第%1行").arg(n); };
    const auto burst = [&](int count) {
        for (int i = 0; i < count; ++i)
            model().addToLocalPool(RCRichMessage::messageWithContent(QStringLiteral("第%1行").arg(++n)));
        clock->advance(LivingRoomViewModel::kPoolDelaySeconds); // every line's hop in one pass
        QCoreApplication::processEvents();                      // the hand-over to the list
    };
    burst(40); // longer than the list
    struct Row {
        const char *what;
        bool reading;
        QList<int> bursts;
        qint64 unread;
    } rows[] = {
        {"at the end: one line", false, {1}, 0},
        {"at the end: many lines", false, {25}, 0},
        {"more lines while the list scrolls to the last ones", false, {10, 10}, 0},
        {"reading: one line", true, {1}, 1},
        {"reading: many lines", true, {25}, 25},
        {"reading: two passes", true, {10, 5}, 15},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        room->hanleUnReadMesssageBtnTaped();
        animateFor(1);
        ASSERT_TRUE(visibleLines(room).contains(lastLine()));
        if (row.reading)
            room->tableView()->setContentOffset(QPointF(0, 0));
        for (int count : row.bursts)
            burst(count);
        EXPECT_EQ(room->unreadMesaage(), row.unread);
        EXPECT_EQ(room->unReadMesssageBtn()->isVisible(), row.unread > 0);
        animateFor(1);
        EXPECT_EQ(visibleLines(room).contains(lastLine()), !row.reading);
    }
}

// The runs of a chat line: badge, name in its colour, text in its colour, gift picture.
TEST(RoomCommentCell, RunsFollowRoleOwnerAndColour) {
    const auto authority = ZVJSONMapper::modelWithJSON<RoomAuthorityModel>(
        QJsonObject{{"master", QJsonObject{{"id", "20001"}}},
                    {"manager_list", QJsonArray{QJsonObject{{"user_id", 30001}}}}});
    auto line = [](const QString &item, const QString &senderId, const QString &name, const QString &text,
                   std::shared_ptr<RichMessageExtra> extra = nullptr) {
        auto l = RCRichMessage::messageWithContent(text);
        l->setItemID(item);
        if (!senderId.isNull() || !name.isNull()) {
            auto user = std::make_shared<RCUserInfo>();
            user->userId = senderId;
            user->name = name;
            l->setSenderUserInfo(user);
        }
        l->setMessageExtra(std::move(extra));
        return l;
    };
    auto superExtra = std::make_shared<RichMessageExtra>();
    superExtra->setNickColor("00ff00");
    superExtra->setSuperId(3);
    auto redText = std::make_shared<RichMessageExtra>();
    redText->setTextColor("0xff0000");
    using Cell = LivingRoomCommentCell;
    const QColor green(0, 255, 0), red(255, 0, 0);
    struct Row {
        const char *what;
        std::shared_ptr<RCRichMessage> line;
        QString me;
        QStringList texts;     // text runs
        QString badge;         // badge image name, or empty
        QList<QColor> colours; // of the text runs
    } rows[] = {
        {"the master's line seen by another",
         line("101", "20001", "凌霜", "@凌霜 你好"),
         "20050",
         {" 凌霜: ", "@凌霜 你好"},
         "room_chat_livehost",
         {Cell::kOtherNameColor, Cell::kChatTextColor}},
        {"the same line written by the user",
         line("101", "20001", "凌霜", "@凌霜 你好"),
         "20001",
         {" 凌霜: ", "@凌霜 你好"},
         "room_chat_livehost",
         {Cell::kOwnNameColor, Cell::kChatTextColor}},
        {"a manager",
         line("199", "30001", "房管", "安静"),
         "",
         {" 房管: ", "安静"},
         "room_chat_manager",
         {Cell::kOtherNameColor, Cell::kChatTextColor}},
        {"a super manager wins over the master",
         line("199", "20001", "超管", "注意", superExtra),
         "",
         {" 超管: ", "注意"},
         "room_chat_supermanager",
         {green, Cell::kChatTextColor}},
        {"a viewer, coloured text",
         line("100", "20050", "路人", "弹幕", redText),
         "",
         {"路人: ", "弹幕"},
         "",
         {Cell::kOtherNameColor, red}},
        {"a status line",
         line("-1", QString(), QString(), "弹幕连接成功"),
         "",
         {"弹幕连接成功"},
         "",
         {Cell::kOtherTextColor}},
        {"markup and formats stay text",
         line("199", "20050", "<b>%1</b>", "%2 <i>x</i>"),
         "",
         {"<b>%1</b>: ", "%2 <i>x</i>"},
         "",
         {Cell::kOtherNameColor, Cell::kChatTextColor}},
        {"an absent id is nobody, not the user",
         line("199", QString(), "无名", "嗨"),
         "",
         {"无名: ", "嗨"},
         "",
         {Cell::kOtherNameColor, Cell::kChatTextColor}},
        {"a blank name and text give nothing", line("199", "20050", "  ", "\n "), "", {}, "", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto runs = Cell::runsForMessage(*row.line, authority.get(), row.me);
        QStringList texts;
        QList<QColor> colours;
        QString badge;
        for (const auto &run : runs) {
            if (run.isImage()) {
                badge = run.imageName;
                EXPECT_EQ(run.imageBounds, QRectF(0, -3, 33, 17));
                continue;
            }
            texts << run.text;
            colours << run.color;
        }
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(colours, row.colours);
        EXPECT_EQ(badge, row.badge);
    }

    // A gift line: its picture follows the text when the picture is cached.
    auto gift = line("1001", "20050", "路人", "送出火箭");
    gift->setExtra(R"({"action":{"gift":{"pic":"http://127.0.0.1/g.png"},"animate":0}})");
    gift->modelExtraData(QString());
    const auto plain = Cell::runsForMessage(*gift, nullptr, QString());
    EXPECT_EQ(plain.size(), 2);
    EXPECT_EQ(plain.last().color, Cell::kOtherTextColor);
    QPixmap picture(28, 21);
    const auto withPicture = Cell::runsForMessage(*gift, nullptr, QString(), picture);
    ASSERT_EQ(withPicture.size(), 3);
    EXPECT_EQ(withPicture.last().imageBounds, QRectF(0, -5, 28, 21));
    EXPECT_EQ(withPicture.last().imageName, "http://127.0.0.1/g.png");
}

namespace {

std::shared_ptr<RCRichMessage> chatLine(const QString &name, const QString &text) {
    auto line = RCRichMessage::messageWithContent(text);
    line->setItemID("199");
    auto user = std::make_shared<RCUserInfo>();
    user->userId = "20050";
    user->name = name;
    line->setSenderUserInfo(user);
    return line;
}

// A row of the chat list at the given width, as tall as its line needs.
void placeRow(LivingRoomCommentCell &row, qreal width) {
    ui::setFrame(&row, QRectF(QPointF(0, 0), row.sizeThatFits(QSizeF(width, 0))));
}

QImage picture(QWidget &w, const QRect &area = QRect()) {
    return w.grab(area.isNull() ? w.rect() : area).toImage();
}

// Where the watched widgets were repainted, in their window's coordinates.
class PaintRegions : public QObject {
public:
    QRegion painted;
    void watch(QWidget *w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            auto *w = static_cast<QWidget *>(watched);
            painted +=
                static_cast<QPaintEvent *>(event)->region().translated(w->mapTo(w->window(), QPoint()));
        }
        return false;
    }
};

// The watching reward at its place over the room's chat rows, on the manual clock; `under` and
// `rowsPainted` gather what was repainted under it once watch() is called.
class RewardOverRows : public ::testing::Test {
protected:
    RewardOverRows() {
        room.setBackgroundColor(QColor(237, 234, 229));
        for (qreal y = 400; y < 640; y += 24) {
            auto *row = new LivingRoomCommentCell(&room);
            row->updateUIWithMessage(chatLine("路人", QStringLiteral("第%1条弹幕，说得有点长").arg(y)),
                                     nullptr);
            ui::setFrame(row, QRectF(0, y, 375, 24));
            chatRows.push_back(row);
        }
        reward = new ZVWatchingRewardView(&room); // over the rows
        ui::setFrame(reward, place);
        room.show();
    }
    // From now on, repaints of the room and of the rows are gathered.
    void watch() {
        under.watch(&room);
        for (LivingRoomCommentCell *row : chatRows) {
            rowsPainted.watch(row);
            for (QWidget *w : row->findChildren<QWidget *>())
                rowsPainted.watch(w);
        }
    }

    ManualClock clock;
    ui::View room{QRectF(0, 0, 375, 667)};
    std::vector<LivingRoomCommentCell *> chatRows;
    ZVWatchingRewardView *reward = nullptr;
    const QRectF place{325, 543, ZVWatchingRewardView::kWidth, ZVWatchingRewardView::kHeight};
    PaintRegions under, rowsPainted;
};

} // namespace

// A row keeps its line laid out between repaints; a row used again shows what a new row shows for
// its new line and width, and a repaint of part of it matches that part of the whole.
TEST(RoomCommentCell, AReusedRowShowsWhatANewRowShows) {
    const auto shortLine = chatLine("路人", "主播好");
    const auto asShort = chatLine("路人", "晚上好");
    const auto longLine =
        chatLine("凌霜的粉丝", "这一行很长，窄的行会把它折成两行甚至三行来显示，宽的行少折几次");
    LivingRoomCommentCell reused;
    reused.updateUIWithMessage(shortLine, nullptr);
    placeRow(reused, 355);
    picture(reused); // laid out and kept
    const struct {
        const char *what;
        std::shared_ptr<RCRichMessage> line; // the row's line from this step on
        bool newLine;                        // the list fills the row again
        qreal width;
    } steps[] = {
        {"another line of the same size", asShort, true, 355},
        {"a longer line", longLine, true, 355},
        {"a narrower row wraps it again", longLine, false, 180},
        {"a wider row", longLine, false, 300},
        {"as wide, one line less", longLine, false, 301},
        {"back to a short line", shortLine, true, 301},
        {"no line", nullptr, true, 301},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.newLine)
            reused.updateUIWithMessage(step.line, nullptr);
        placeRow(reused, step.width);
        LivingRoomCommentCell fresh;
        fresh.updateUIWithMessage(step.line, nullptr);
        placeRow(fresh, step.width);
        ASSERT_EQ(reused.size(), fresh.size());
        const QImage whole = picture(reused);
        EXPECT_TRUE(whole == picture(fresh)) << "the row shows another picture than a new row";
        const QRect part(reused.width() - 60, 2, 50, reused.height() - 4);
        EXPECT_TRUE(picture(reused, part) == whole.copy(part)) << "a part repainted differs from the whole";
    }
}

// The watching reward shaking over the chat list repaints the rows only where its pill moves, and
// nothing under the rows at all.
TEST_F(RewardOverRows, TheShakingRewardRepaintsOnlyThePartOfTheRowsUnderIt) {
    auto claimable = std::make_shared<WatchingRewardModel>();
    claimable->setWatchingRewardEnable(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&room));
    reward->setConfigModel(claimable);
    reward->startService();
    ASSERT_TRUE(reward->isShakeRepainting());
    QTest::qWait(40);
    watch();
    const auto shake = [&] {
        for (int i = 0; i < 10; ++i) {
            clock.advance(reward->shakeStepSeconds());
            QTest::qWait(int(reward->shakeStepSeconds() * 1000) + 5);
        }
    };
    // Over the still rows each step goes to the screen by itself: nothing under it is repainted.
    const qint64 alone = reward->shakeStepsDrawnAlone();
    shake();
    EXPECT_GE(reward->shakeStepsDrawnAlone() - alone, 8) << "the shake moved";
    EXPECT_TRUE(rowsPainted.painted.isEmpty());
    EXPECT_TRUE(under.painted.isEmpty());

    // With something stacked over its corner the steps go through Qt's repaint.
    ui::View corner(QRectF(place.topLeft(), QSizeF(4, 4)), &room);
    corner.show();
    QTest::qWait(40);
    under.painted = rowsPainted.painted = QRegion();
    shake();
    EXPECT_FALSE(rowsPainted.painted.isEmpty()) << "the shake moved";
    // The pill swings at the reward's lower half; the coin above it and the clear rest of the
    // reward's area stay as they were.
    const QRect pill = place.adjusted(0, 24, 0, 0).toAlignedRect();
    const QRect beyond = (rowsPainted.painted - pill).boundingRect();
    EXPECT_TRUE(beyond.isEmpty()) << "rows repainted at y " << beyond.top() << " to " << beyond.bottom();
    EXPECT_TRUE(under.painted.isEmpty()) << "what lies under the rows was repainted";
    reward->stopService();
}

// The reward counting down over the chat list: each second's new text goes to the screen by itself,
// with nothing under it repainted (the rows, the room), and the screen shows it as Qt's repaint would.
TEST_F(RewardOverRows, TheCountdownTicksWithoutRepaintingTheRowsUnderIt) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&room));
    reward->setConfigModel(ZVJSONMapper::modelWithJSON<WatchingRewardModel>(
        QJsonObject{{"enable", true}, {"next_time", 1125}, {"reward_value", 7}, {"server_time", 1000}}));
    reward->startService();
    QTest::qWait(40);
    ASSERT_EQ(reward->countDownLable()->text(), "02:05");
    watch();

    const qint64 alone = reward->shakeStepsDrawnAlone();
    for (const char *shown : {"02:04", "02:03", "02:02"}) {
        clock.advance(1.0);
        QTest::qWait(20);
        EXPECT_EQ(reward->countDownLable()->text(), shown);
    }
    EXPECT_EQ(reward->shakeStepsDrawnAlone() - alone, 3);
    EXPECT_TRUE(rowsPainted.painted.isEmpty());
    EXPECT_TRUE(under.painted.isEmpty());
    // What the screen shows where the reward is, and what Qt's repaint of it makes.
    const QRect at = place.toAlignedRect();
    EXPECT_EQ(
        room.screen()->grabWindow(room.winId()).toImage().copy(at).convertToFormat(QImage::Format_RGB32),
        room.grab().toImage().copy(at).convertToFormat(QImage::Format_RGB32))
        << "the text drawn alone differs from a repaint";
    reward->stopService();
}

// The banner: the fan count in two colours, follow updates for its own anchor only.
TEST_F(RoomScreen, TheBannerShowsTheAnchorAndFollowsItsUpdates) {
    const QString me = logInSampleUser();
    ZVAnchorBannerView banner;
    auto *button = new QWidget;
    banner.setFocusbtn(button, {});
    EXPECT_TRUE(button->isHidden());
    auto feed = std::make_shared<IdsFeedItem>();
    feed->setNick_name("凌霜");
    feed->setGame_name("王者");
    feed->setAcc_id("20001");
    feed->setFollow_number("1234");
    banner.setModel(feed);
    EXPECT_EQ(banner.focusNum()->text(), "1234 粉丝");
    EXPECT_EQ(banner.focusNumColouredLength(), 5);
    EXPECT_FALSE(banner.seprateLine()->isHidden());
    EXPECT_FALSE(button->isHidden());

    auto post = [](const QString &id, quint64 fans) {
        auto anchor = std::make_shared<AnchorItem>();
        anchor->setId(id);
        anchor->setFollow_number(fans);
        anchor->setFollowed(true);
        NotificationCenter::defaultCenter().post(
            ZVAnchorBannerView::kNotification_AnchorInfoUpdate, nullptr,
            {{ZVAnchorBannerView::kUserInfoKey_AnchorItem, QVariant::fromValue(anchor)}});
    };
    post("20002", 9);
    EXPECT_EQ(banner.focusNum()->text(), "1234 粉丝");
    post("20001", 1235);
    EXPECT_EQ(banner.focusNum()->text(), "1235 粉丝");
    EXPECT_EQ(feed->followed(), "1");

    // The user's own room: no follow button.
    feed->setAcc_id(me);
    banner.setModel(feed);
    EXPECT_TRUE(button->isHidden());
    // Without a fan count the separator hides.
    feed->setFollow_number(QString());
    banner.setModel(feed);
    EXPECT_TRUE(banner.seprateLine()->isHidden());
}

// The presenter's frames and decisions on a 375 x 667 screen.
TEST(RoomPresenterGeometry, FramesAndPanDecisions) {
    const QSizeF screen(375, 667);
    const ZVSwipePlayerConfig config(screen);
    EXPECT_EQ(config.topPlayerWidth, 375);
    EXPECT_EQ(config.topPlayerHeight, 210);
    EXPECT_EQ(config.miniPlayerWidth, 182);
    EXPECT_EQ(config.miniPlayerHeight, 99);
    EXPECT_EQ(config.maxVerticalMovingHeight, 615);

    const auto window = ZVSwipeGeometry::window(config, screen);
    EXPECT_EQ(window.room.topLeft() + window.player.topLeft(), QPointF(190.25, 516));
    EXPECT_EQ(window.player.size(), QSizeF(182, 99));
    EXPECT_EQ(ZVSwipeGeometry::full(config, screen).player, QRectF(0, 0, 375, 210));

    ZVSwipeGeometry::Frames frames;
    ASSERT_TRUE(ZVSwipeGeometry::verticalMovingFrames(config, screen, ZVSwipeStateWindow, 258, &frames));
    EXPECT_EQ(frames.room, QRectF(93.75, 258, 375, 667));
    EXPECT_FALSE(ZVSwipeGeometry::verticalMovingFrames(config, screen, ZVSwipeStateWindow, -10, &frames));

    using G = ZVSwipeGeometry::PanAxis;
    struct Move {
        const char *what;
        qreal dx, dy;
        bool small;
        G axis;
        ZVSwipeState state;
    } moves[] = {
        {"down from full screen", 30, 40, false, {}, ZVSwipeStateWindow},
        {"up from full screen moves nothing", 0, -40, false, {}, ZVSwipeStateNone},
        {"up from the window", 0, -40, true, {}, ZVSwipeStateFull},
        {"sideways from the window", 16, 5, true, {}, ZVSwipeStateOutRight},
        {"15 points is not yet sideways", 15, 5, true, {}, ZVSwipeStateNone},
        {"to the left", -16, 0, true, {}, ZVSwipeStateOutLeft},
        {"vertical ignores sideways", 40, 5, true, {true, false}, ZVSwipeStateNone},
        {"sideways ignores upwards", -20, -40, true, {false, true}, ZVSwipeStateOutLeft},
    };
    for (Move m : moves) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(ZVSwipeGeometry::movingState(m.dx, m.dy, m.small, m.axis), m.state);
    }

    struct End {
        const char *what;
        bool small;
        G axis;
        qreal dx;
        QRectF room;
        ZVSwipeState state;
    } ends[] = {
        {"released at the dividing line",
         false,
         {true, false},
         0,
         QRectF(0, 234.5, 375, 667),
         ZVSwipeStateFull},
        {"released below it", false, {true, false}, 0, QRectF(0, 235, 375, 667), ZVSwipeStateWindow},
        {"left beyond W/5", true, {false, true}, -76, QRectF(111.5, 516, 375, 99), ZVSwipeStateOutLeft},
        {"left short of W/5", true, {false, true}, -75, QRectF(112.5, 516, 375, 99), ZVSwipeStateNone},
        {"right beyond W/4", true, {false, true}, 94, QRectF(281.5, 516, 375, 99), ZVSwipeStateOutRight},
        {"right short of W/4", true, {false, true}, 93, QRectF(280.5, 516, 375, 99), ZVSwipeStateNone},
        {"undecided in the window", true, {}, 3, QRectF(187.5, 516, 375, 99), ZVSwipeStateNone},
    };
    for (const End &e : ends) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(ZVSwipeGeometry::endState(config, screen, e.small, e.axis, e.dx, e.room), e.state);
    }
}

// Dragging with the pointer: down into the window, a tap back, down again and a fling out.
TEST_F(RoomScreen, DragIntoTheWindowTapBackAndFlingOut) {
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_TRUE(waitForRoomInfo("10001"));
    QWidget *top = ui::Screen::mainScreen().window();
    auto global = [&](QPointF p) { return top->mapFromGlobal(room->view()->mapToGlobal(p.toPoint())); };
    auto drag = [&](QPoint from, QPoint by) {
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) {
            clock->advance(0.016);
            QTest::mouseMove(top->windowHandle(), from + by * i / 10);
        }
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, from + by);
    };

    drag(global({200, 100}), {0, 300});
    animateFor(ZVDraggableManager::kPanEndSeconds);
    EXPECT_TRUE(presenter().isSmall());
    EXPECT_FALSE(presenter().isAnimation());
    EXPECT_TRUE(RoomScreenState::shared().isSmall());
    EXPECT_EQ(ui::frame(room->view()), QRectF(187.5, 516, 375, 99));
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden()) << "the screen under the window has it back";
    EXPECT_TRUE(room->anchorBanner()->isHidden());
    save("room-window");

    // A tap on the window brings the room back.
    const QPoint onWindow = global({100, 50}); // QTest's clock puts it well after the drag's release
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, onWindow);
    animateFor(ZVDraggableManager::kProgrammaticMoveSeconds);
    EXPECT_FALSE(presenter().isSmall());
    EXPECT_EQ(ui::frame(room->view()), QRectF(0, 0, 375, 667));
    EXPECT_FALSE(room->anchorBanner()->isHidden());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());

    // An interrupted move still ends: pans and taps work afterwards.
    presenter().moveToWindowModeWithCompletionBlock({});
    ui::Animator::removeAllAnimations(room->view());
    ui::Animator::removeAllAnimations(room->playerView());
    EXPECT_FALSE(presenter().isAnimation());
    EXPECT_TRUE(presenter().isSmall());

    // A fling to the left closes the room once the window has slid out.
    QPointer<ZVLivingRoomViewController> guard(room);
    drag(global({100, 50}), {-120, 0});
    EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), room);
    animateFor(ZVDraggableManager::kPanEndSeconds);
    EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), nullptr);
    EXPECT_FALSE(RoomScreenState::shared().isSmall());
    ASSERT_TRUE(service.server.requestLog().waitFor("/live/room/leave"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.relay->memberCount("chat10001") == 0; }, 5000));
}

namespace {

// A view of the screen under the room that counts its paints.
class PaintCounter : public ui::View {
public:
    using ui::View::View;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override {
        ++paints;
        ui::View::paintEvent(event);
    }
};

} // namespace

// The room at full size hides the screen under it: nothing of that screen is painted, neither
// when the room repaints (at every picture of the video) nor when a view under it asks to (the
// home tab's turning banner).
TEST_F(RoomScreen, NothingUnderTheRoomIsPaintedWithIt) {
    auto *under = new PaintCounter(QRectF(0, 0, 375, 667), window->rootViewController()->view());
    under->setBackgroundColor(Qt::white);
    under->show();
    QTest::qWait(20);
    under->paints = 0;
    window->repaint(QRect(0, 0, 375, 211));
    ASSERT_GT(under->paints, 0) << "painted while nothing covers it";
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_TRUE(waitForRoomInfo("10001"));
    animateFor(0.5);
    QTest::qWait(20);
    under->paints = 0;
    for (int i = 0; i < 5; ++i) {
        room->view()->repaint(QRect(0, 0, 375, 211));
        QVPlayerView::sharedPlayerView()->repaint();
        under->update(); // as a banner that turns its page under the room
        QTest::qWait(5);
    }
    EXPECT_EQ(under->paints, 0);
    delete under;
}

// The card: the room plays in another view's frame with the video filling it, its bars hidden
// and no details over the video; the deck's controls act only while it is a card, and
// a move to full screen ends the card.
TEST_F(RoomScreen, ACardPlaysInItsFrameUntilItGoesFullScreen) {
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    auto *deck = new ui::View(QRectF(0, 0, 375, 667), window->rootViewController()->view());
    deck->show();
    auto config = std::make_shared<ZVSwipePlayerConfig>();
    config->cardWindowModel = true;
    config->roomID = "10001";
    presenter().setConfig(config);
    const QRectF card(20, 104, 335, 460);
    presenter().showCardWindowMode(deck, card);
    ZVLivingRoomViewController *room = ZVLivingRoomViewController::currentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->view()->parentWidget(), deck);
    EXPECT_EQ(ui::frame(room->view()), card);
    EXPECT_EQ(ui::frame(player), QRectF(0, 0, 335, 460));
    EXPECT_TRUE(presenter().isSmall());
    EXPECT_TRUE(RoomScreenState::shared().isSmall());
    for (QWidget *detail :
         {static_cast<QWidget *>(room->anchorBanner()), static_cast<QWidget *>(room->tableView()),
          static_cast<QWidget *>(room->chatToolBar())})
        EXPECT_TRUE(detail->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->state() == QVPlayerView::StatePlaying; }, 15000));
    animateFor(0.5);
    EXPECT_FALSE(player->isMaskShowing());
    save("room-card");

    presenter().pauseLivingStream();
    EXPECT_FALSE(player->controlView()->startBtn()->isSelected());
    presenter().resumeLivingStream();
    EXPECT_TRUE(player->controlView()->startBtn()->isSelected());

    presenter().transferFromCardToFull();
    animateFor(ZVDraggableManager::kCardToFullSeconds);
    EXPECT_EQ(room->view()->parentWidget(), window);
    EXPECT_EQ(ui::frame(room->view()), QRectF(0, 0, 375, 667));
    EXPECT_EQ(ui::frame(player), QRectF(0, 0, 375, config->topPlayerHeight));
    EXPECT_FALSE(presenter().isSmall());
    EXPECT_FALSE(config->cardWindowModel);
    EXPECT_FALSE(room->anchorBanner()->isHidden());
    EXPECT_TRUE(ui::gestureRecognizers(player).contains(presenter().dragRecognizer()));
    EXPECT_TRUE(presenter().dragRecognizer()->isEnabled());

    // The deck's controls no longer reach the room.
    presenter().pauseLivingStream();
    presenter().tryDestoryLivingStream();
    EXPECT_TRUE(player->controlView()->startBtn()->isSelected());
    EXPECT_EQ(ZVLivingRoomViewController::currentRoom(), room);
}

// A turn of the device lays the room out only when every condition holds, and once per
// orientation; the presenter hears of each layout.
TEST_F(RoomScreen, TurnsLayOutOnlyWhenEveryConditionHolds) {
    QVPlayerView *player = QVPlayerView::sharedPlayerView();
    RoomScreenState &state = RoomScreenState::shared();
    ZVLivingRoomViewController *room = open("10001");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return state.streamOrientation() == RoomScreenState::StreamOrientation::Landscape &&
                   state.hasStreamAddress();
        },
        15000));
    ui::Application &app = ui::Application::shared();
    struct Row {
        const char *what;
        std::function<void()> arrange;
        ui::InterfaceOrientation turn;
        bool landscape;     // the landscape layout is in place afterwards
        bool detailsHidden; // the list and the banner
    };
    const Row rows[] = {
        {"in the window", [&] { state.setPresentation(RoomScreenState::Presentation::Window); },
         ui::InterfaceOrientation::LandscapeLeft, false, false},
        {"no valid stream addresses", [&] { state.setHasStreamAddress(false); },
         ui::InterfaceOrientation::LandscapeLeft, false, false},
        {"a portrait-shaped stream",
         [&] { state.setStreamOrientation(RoomScreenState::StreamOrientation::Portrait); },
         ui::InterfaceOrientation::LandscapeRight, false, false},
        {"upside down lays nothing out", [] {}, ui::InterfaceOrientation::PortraitUpsideDown, false, false},
        {"everything holds", [] {}, ui::InterfaceOrientation::LandscapeRight, true, true},
        {"the same orientation again changes nothing", [&] { room->tableView()->setHidden(false); },
         ui::InterfaceOrientation::LandscapeRight, true, false},
        {"back to portrait", [] {}, ui::InterfaceOrientation::Portrait, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.arrange();
        app.setStatusBarOrientation(row.turn);
        room->onDeviceOrientationChange();
        animateFor(0.1);
        EXPECT_EQ(room->tableView()->isHidden(), row.detailsHidden);
        EXPECT_EQ(room->anchorBanner()->isHidden(), row.landscape);
        EXPECT_EQ(static_cast<ui::View *>(room->view())->backgroundColor() == QColor(Qt::black),
                  row.landscape);
        if (row.landscape) {
            EXPECT_EQ(ui::frame(player), ui::Screen::mainScreen().bounds());
        } else {
            EXPECT_EQ(ui::frame(player).height(), 375 * 0.5625);
        }
        // The presenter's drag follows the layout: off in landscape (code 3), on in portrait.
        EXPECT_EQ(presenter().dragRecognizer()->isEnabled(), !row.landscape);
        state.setPresentation(RoomScreenState::Presentation::Full);
        state.setHasStreamAddress(true);
        state.setStreamOrientation(RoomScreenState::StreamOrientation::Landscape);
    }
    EXPECT_EQ(static_cast<ui::View *>(room->view())->backgroundColor(),
              ZVLivingRoomViewController::kRoomColor);
    app.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

// The room's entry is refused (the service busy): it is reported again by itself, in the room
// information's rhythm, and the watching reward that comes with it shows once the service takes it.
TEST_F(RoomScreen, AnEntryTheServiceDidNotTakeIsReportedAgainUntilItIs) {
    const QString enter = QStringLiteral("/live/room/enter");
    service.server.http().faults().add(SandboxFaults::Fault::busy(enter, 2));
    SandboxRequestLog &log = service.server.requestLog();

    ZVLivingRoomViewController *room = open("10001");
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(log.waitFor(enter, 1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            animateFor(0.5);
            return room->rewardView() != nullptr;
        },
        15000));
    EXPECT_EQ(log.count(enter), 3);
    animateFor(30);
    EXPECT_EQ(log.count(enter), 3) << "taken: not reported again";
}

// The user logs in while the visitor's entry is still under way: once that has come, the room reports
// its entry again, now the user's, and the reward is the user's (claimable at once: the user's day
// began a while ago), not the visitor's three minutes.
TEST_F(RoomScreen, ALoginWhileTheEntryIsUnderWayEntersAgainForTheUser) {
    const QString enter = QStringLiteral("/live/room/enter");
    const QString me = SandboxSessions::of(service.server).userByMobile(SandboxSessions::kSampleMobile)->id;
    SandboxState::of(service.server)
        .setUserValue(me, QStringLiteral("watching_reward"),
                      QJsonObject{{"day", QDate::currentDate().toString(Qt::ISODate)},
                                  {"claimed", 0},
                                  {"since", QDateTime::currentSecsSinceEpoch() - 1000}});
    SandboxFaults::Fault late;
    late.path = enter;
    late.kind = SandboxFaults::Kind::Delay;
    late.delay_ms = 500;
    service.server.http().faults().add(late);

    ZVLivingRoomViewController *room = open("10001");
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(waitForRoomInfo("10001"));
    EXPECT_EQ(room->rewardView(), nullptr); // the visitor's entry is held up
    logInSampleUser();
    ASSERT_TRUE(service.server.requestLog().waitFor(enter, 2));
    const auto entries = service.server.requestLog().entries(enter);
    EXPECT_TRUE(entries.constFirst().headers.value("acc_id").isEmpty());
    EXPECT_EQ(entries.constLast().headers.value("acc_id"), me.toUtf8());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *reward = qobject_cast<ZVWatchingRewardView *>(room->rewardView());
            return reward && reward->countDownLable()->text() == "领取";
        },
        5000));
}
