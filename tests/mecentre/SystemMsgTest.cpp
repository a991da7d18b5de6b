// The system messages: the record mapping, the rows of a message and where a tap leads, and the
// screen against the stand-in service, including a failed fetch.
#include "../usercentre/StandInFixture.h"
#include "NetworkWait.h"

#include "app/router/ZVJumpType.h"
#include "app/router/ZVRouter.h"
#include "app/ui/ZVLoadStatusView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxState.h"
#include "usercentre/SystemMsgCell.h"
#include "usercentre/ZVSystemMsgViewController.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QJsonValue parse(const char *json) {
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("data"));
}

TEST(SystemMsgItem, MappingTitleTypeAndBadReplies) {
    const auto items = SystemMsgViewModel::itemsFromData(parse(R"({"data": {"system_message_list": [
        {"id": "1", "title": "公告", "content": "a", "img": "http://x/p.jpg", "created_time": 1700000000,
         "isNew": true, "jump_type": "20", "jump_id": "10001"},
        {"id": 2, "content": "b", "img": "", "isNew": false},
        "not a record",
        {"content": "c", "created_time": "1700000000", "jump_type": 99}
    ]}})"));
    ASSERT_EQ(items.size(), 3);
    const struct {
        QString id, content;
        int type;
        bool isNew;
        QString jumpType;
        int rows;
    } expected[] = {
        {"1", "a", 1, true, ZVJumpType::kLiveRoom, 2},
        {"2", "b", 0, false, QString(), 1},
        {QString(), "c", 0, false, "99", 1}, // an unknown jump type gets the card only
    };
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const SystemMsgItem &item = *items[i];
        EXPECT_EQ(item.title(), QStringLiteral("QuenlarkTV")); // whatever the record says
        EXPECT_EQ(item.id(), expected[i].id);
        EXPECT_EQ(item.content(), expected[i].content);
        EXPECT_EQ(item.type(), expected[i].type);
        EXPECT_EQ(item.isNew(), expected[i].isNew);
        EXPECT_EQ(item.jump_type(), expected[i].jumpType);
        EXPECT_EQ(ZVSystemMsgViewController::rowsForItem(item), expected[i].rows);
    }
    EXPECT_EQ(items[0]->recordTitle(), QStringLiteral("公告"));
    EXPECT_DOUBLE_EQ(items[0]->created_time(), 1700000000);
    // A record without a time has no time text.
    EXPECT_TRUE(items[1]->friendlyCreatedTime().isEmpty());

    for (const char *bad : {R"({"data": []})", R"({"data": {"system_message_list": {"id": 1}}})",
                            R"({"data": {"system_message_list": "x"}})", R"({})"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(SystemMsgViewModel::itemsFromData(parse(bad)).isEmpty());
    }
}

class SystemMsgScreen : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        clock.setWall(double(QDateTime::currentSecsSinceEpoch()));
        nav = new ui::NavigationController(new ui::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    ZVSystemMsgViewController *open() {
        auto *screen = new ZVSystemMsgViewController;
        nav->pushViewController(screen, false);
        clock.advance(1);
        return screen;
    }
    ZVLoadStatusView *overlay(ZVSystemMsgViewController *screen) {
        return KQLoadStatus::statusView(screen->view());
    }
    bool waitForSections(ZVSystemMsgViewController *screen, int sections) {
        return QTest::qWaitFor([&] { return screen->tableView()->numberOfSections() == sections; }, 5000);
    }

    ui::NavigationController *nav = nullptr;
};

TEST_F(SystemMsgScreen, CardsRowsColoursAndTaps) {
    ZVSystemMsgViewController *screen = open();
    ASSERT_TRUE(waitForSections(screen, 12));
    EXPECT_FALSE(screen->tableView()->isHidden());
    ui::ListView *list = screen->tableView();
    list->layoutIfNeeded();

    // The first messages of the sample dozen, as the stand-in has them.
    const struct {
        int section;
        int rows;
        const char *cell;
        QColor time;
        const char *timeText;
    } cards[] = {
        {0, 1, "SystemMsgCell", SystemMsgCell::kNewTimeColor, "刚刚"},
        {1, 2, "SystemMsgMoreCell", SystemMsgCell::kNewTimeColor, "10分钟前"},
        {3, 2, "SystemMsgCell", SystemMsgCell::kOldTimeColor, nullptr},
    };
    for (const auto &c : cards) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(list->numberOfRowsInSection(c.section), c.rows);
        list->scrollToRowAtIndexPath(ui::IndexPath::forRow(0, c.section), 0, false);
        list->layoutIfNeeded();
        auto *cell =
            qobject_cast<SystemMsgCell *>(list->cellForRowAtIndexPath(ui::IndexPath::forRow(0, c.section)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(QString::fromUtf8(cell->metaObject()->className()), QString::fromUtf8(c.cell));
        EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("QuenlarkTV"));
        EXPECT_EQ(cell->detailLabel()->text(), cell->item()->content());
        EXPECT_EQ(cell->dateLabel()->palette().color(QPalette::WindowText), c.time);
        if (c.timeText) {
            EXPECT_EQ(cell->dateLabel()->text(), QString::fromUtf8(c.timeText));
        }
        // The card is as high as its text needs: more than the title line.
        EXPECT_GT(list->heightForRowAtIndexPath(ui::IndexPath::forRow(0, c.section)), 40);
        if (c.rows == 2) {
            EXPECT_EQ(list->heightForRowAtIndexPath(ui::IndexPath::forRow(1, c.section)),
                      SuffixIndicatorCell::kHeight);
        }
    }

    // A message with a jump type the router does not know leads nowhere; one it knows (the event
    // list, section 1) leads there from either row. The router pushes onto the selected tab's
    // stack, which this window has none of, so a tap here only must not crash.
    EXPECT_EQ(ZVRouter::targetForItem(*screen->viewModel()->items().at(5)).screen,
              ZVRouteTarget::Screen::None);
    EXPECT_EQ(ZVRouter::targetForItem(*screen->viewModel()->items().at(1)).screen,
              ZVRouteTarget::Screen::EventList);
    for (int row : {0, 1})
        screen->listViewDidSelectRowAtIndexPath(list, ui::IndexPath::forRow(row, 1));
    screen->listViewDidSelectRowAtIndexPath(list, ui::IndexPath::forRow(0, 5));
    EXPECT_TRUE(list->indexPathsForSelectedItems().empty());
}

TEST_F(SystemMsgScreen, FailureEmptyAndReloads) {
    SandboxFaults &faults = server.http().faults();
    const QString path = QStringLiteral("/system/message/getList");
    SandboxFaults::Fault fault;
    fault.path = path;
    fault.kind = SandboxFaults::Kind::Status;
    fault.status = 500;
    fault.count = 1;
    faults.add(fault);

    // No messages and a failure: the overlay's fail state, whose tap asks again.
    ZVSystemMsgViewController *screen = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay(screen)->status() == ZVLoadStatusFail; }, 5000));
    EXPECT_TRUE(screen->tableView()->isHidden());
    overlay(screen)->loadHandler()();
    ASSERT_TRUE(waitForSections(screen, 12));
    EXPECT_EQ(overlay(screen)->status(), ZVLoadStatusSuccess);

    // A failed pull keeps what shows.
    faults.add(fault);
    server.requestLog().clear();
    screen->reloadData();
    ASSERT_TRUE(server.requestLog().waitFor(path));
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(screen->tableView()->numberOfSections(), 12);
    EXPECT_FALSE(screen->tableView()->isHidden());

    // A longer list, then none: the empty text.
    SandboxState::of(server).setSection(QStringLiteral("messages"), QJsonObject{{"count", 30}});
    screen->reloadData();
    ASSERT_TRUE(waitForSections(screen, 30));
    SandboxState::of(server).setSection(QStringLiteral("messages"), QJsonObject{{"count", 0}});
    screen->reloadData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay(screen)->status() == ZVLoadStatusEmpty; }, 5000));
    EXPECT_TRUE(screen->tableView()->isHidden());
}

} // namespace
