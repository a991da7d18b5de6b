/*
 * Puts a window on screen for room tests and drives it on the fixture's manual clock. SetUp shows
 * the window with the screen from makeRoot, which a derived fixture can override, and the helpers
 * then open a room, wait for its data and read its chat list. Slides and fades move only as
 * animateFor advances the clock, while replies from the service are awaited in real time. TearDown
 * closes sheets, room and player before the window goes, and the base fixture comes last because
 * its clock is still needed.
 */
#pragma once

// The room screen and its presenter in a phone window, against the stand-in service.

#include "RoomFixture.h"
#include "Screenshot.h"

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVJSONMapper.h"
#include "interaction/keyboard/ChatKeyBoard.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Label.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerView.h"
#include "player/RoomScreenState.h"
#include "room/LivingRoomCommentCell.h"
#include "room/RoomAuthorityModel.h"
#include "room/ZVAnchorBannerView.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomScrolling.h"
#include "room/ZVLivingRoomViewController.h"
#include "room/ZVSwipePlayerConfig.h"
#include "sandbox/SandboxRequestLog.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QStyleHints>

namespace roomtest {

class RoomRootScreen : public ui::ViewController {};

inline ZVDraggableManager &presenter() {
    return ZVDraggableManager::manager();
}

// Saves what the phone window shows when ZORV_SCREENSHOT_DIR is set.
inline void save(const QString &name) {
    EXPECT_TRUE(zorvtest::saveScreenshot(name)) << name.toStdString();
}

class RoomScreen : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // Being fatal, this stops SetUp before a window exists, so the window pointer stays null
        // and the delete in TearDown does nothing.
        ASSERT_NE(QVMediaModule::media(), nullptr);
        window = new ui::Window;
        window->setRootViewController(makeRoot());
        window->makeKeyAndVisible();
        ui::Application::shared().setDelegateWindow(window);
        ui::Screen::mainScreen().show();
    }
    void TearDown() override {
        // Sheets fade out on the manual clock.
        for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        // One second on the manual clock for the fades started above; without it they would stand
        // still, since real time does not move them.
        animateFor(1.0);
        presenter().quitDraggableTVRoom();
        QVPlayerView::sharedPlayerView()->resetPlayer();
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        // Delivers events queued by the steps above while the window still exists.
        QCoreApplication::processEvents();
        delete window;
        RoomFixture::TearDown();
    }

    // What the window shows under the room.
    virtual ui::ViewController *makeRoot() { return new RoomRootScreen; }
    // Moves the clock on and lets the animation helper's frame timer catch up.
    void animateFor(double seconds) {
        // The clock must move first, so that a frame timer firing during the real 40 ms wait sees
        // the new time. animateFor(1.0) thus costs about 40 ms, not a second.
        clock->advance(seconds);
        QTest::qWait(40);
    }
    // Opens a room as the router does and lets the opening slide finish.
    ZVLivingRoomViewController *open(const QString &roomId) {
        ZVLivingRoomViewController::presentRoom(roomId);
        animateFor(ZVDraggableManager::kOpenSeconds);
        return ZVLivingRoomViewController::currentRoom();
    }
    // Compares the id as well as checking for an anchor, so after a switch from 10001 to 10002 the
    // old room's record does not end the wait. Returns false after five real seconds.
    bool waitForRoomInfo(const QString &roomId) {
        return QTest::qWaitFor(
            [&] {
                const auto anchor = model().anchorModel();
                return anchor && anchor->jump_id() == roomId;
            },
            5000);
    }
    // The texts of the chat list's cells on screen, top to bottom.
    static QStringList visibleLines(ZVLivingRoomViewController *room) {
        // Lays the cells out first, so the list reflects rows added since the last layout.
        room->tableView()->layoutVisibleItems();
        QStringList texts;
        for (const auto &path : room->tableView()->indexPathsForVisibleItems())
            if (auto *cell =
                    qobject_cast<LivingRoomCommentCell *>(room->tableView()->cellForRowAtIndexPath(path)))
                texts << cell->plainText();
        return texts;
    }
    // Another viewer in the room's chat room.
    struct Viewer {
        // Declared before the client so that it is destroyed after it, as the client is handed
        // this recorder for its callbacks.
        Recorder rec;
        std::unique_ptr<RCIMClient> client;
    };
    // Failed steps are recorded without stopping, so the caller gets a viewer even if connecting
    // or joining failed.
    std::unique_ptr<Viewer> joinAs(const QString &userId, const QString &chatRoom) {
        auto viewer = std::make_unique<Viewer>();
        viewer->client = service.makeClient();
        EXPECT_TRUE(service.connect(*viewer->client, userId, viewer->rec));
        EXPECT_TRUE(service.join(*viewer->client, chatRoom, viewer->rec));
        viewer->client->registerMessageType<RCRichMessage>();
        return viewer;
    }
    void say(Viewer &viewer, const QString &chatRoom, const QString &text, const QString &item = "199") {
        auto line = RCRichMessage::messageWithContent(text);
        line->setItemID(item);
        viewer.client->sendMessage(ConversationType_CHATROOM, chatRoom, line, {}, {}, viewer.rec.sent(),
                                   viewer.rec.sendFailed());
    }
    // Position of the first request with exactly this path, or -1 if there is none. When comparing
    // two positions for order, rule out -1 first, as it sorts before every real index.
    int requestIndex(const QString &path) {
        const auto entries = service.server.requestLog().entries();
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].path == path)
                return i;
        return -1;
    }

    ui::Window *window = nullptr;
};

} // namespace roomtest
