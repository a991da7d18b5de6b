#pragma once

// The room model against an in-process stand-in service: its HTTP API over loopback and its
// chat relay, a chat client of the test's own, and the manual clock.

#include "tests/im/ChatFixture.h"

#include "SampleLogin.h"

#include "app/LaunchOptions.h"
#include "app/TipManager.h"
#include "app/im/RCRichMessage.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "room/ChatRoomAuthorityManager.h"
#include "room/LivingRoomViewModel.h"
#include "room/im/GlobalRongManager.h"
#include "sandbox/SandboxSessions.h"

#include <QImage>
#include <QLabel>
#include <QSet>

namespace roomtest {

using namespace chattest;

inline LivingRoomViewModel &model() {
    return LivingRoomViewModel::manager();
}

// What a completion of the model reported, and how often.
struct Outcome {
    int calls = 0;
    std::optional<ZVError> error;
    LivingRoomViewModel::Completion completion() {
        return [this](const std::optional<ZVError> &e) {
            ++calls;
            error = e;
        };
    }
    bool wait() {
        return QTest::qWaitFor([this] { return calls > 0; }, 5000);
    }
};

// Whether a widget's picture has something in it: a blank or one-colour area (no video frame,
// nothing drawn) has only a few colours.
inline bool picturesSomething(QWidget *w, int colours = 16) {
    const QImage image = w ? w->grab().toImage() : QImage();
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            seen.insert(image.pixel(x, y));
            if (seen.size() >= colours)
                return true;
        }
    return false;
}

class RoomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A program run that started the app elsewhere (the launch road) may have left the ports
        // of its own stand-in, which the chat client would connect to.
        LaunchOptions::current() = LaunchOptions();
        // A toast an earlier test showed may still be up (on a clock that no longer runs): the
        // checks for this test's toasts see only its own.
        qDeleteAll(TipManager::bars());
        static int test = 0;
        clock = std::make_unique<ManualClock>(1'700'000'000.0 + 100'000.0 * ++test);
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(service.server.baseUrl()));
        client.setServerUrl(service.relayUrl());
        GlobalRongManager::manager().setClientForTesting(&client);
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        clearModel();
    }
    void TearDown() override {
        clearModel();
        client.setReceiveMessageDelegate(nullptr, nullptr);
        client.setConnectionStatusDelegate(nullptr);
        GlobalRongManager::manager().setClientForTesting(nullptr);
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
    }
    void clearModel() {
        model().reset();
        model().setRoomID(QString());
        model().setMessageReceived({});
        model().setDanmuMessage({});
        model().setFlashMessage({});
        // The model keeps the time of the last send attempt for the whole program. A test that
        // sends on the real clock is ahead of every later test's manual clock: the next test's
        // first line would count as sent too soon after it.
        model().resetSendMarkForTesting();
    }

    // Logs the stand-in's sample user in, as a login reply would; returns the user's id.
    QString logInSampleUser() { return zorvtest::logInSampleUser(service.server); }

    // Loads the room's information; true when it arrived.
    bool loadRoom(const QString &roomId) {
        model().reset();
        model().setRoomID(roomId);
        Outcome loaded;
        model().getRoomInfo(loaded.completion());
        return loaded.wait() && !loaded.error;
    }

    // Connects and joins the room's chat room through the model; true when joined.
    bool joinChat() {
        Outcome connected;
        model().initRongClond(connected.completion());
        if (!connected.wait() || connected.error)
            return false;
        Outcome joined;
        model().joinChatRoom(joined.completion());
        return joined.wait() && !joined.error;
    }

    // Lets queued hops reach the main thread, then moves the clock past the pool delay.
    void settlePool() {
        QTest::qWait(20);
        clock->advance(LivingRoomViewModel::kPoolDelaySeconds);
    }
    // Moves the clock in pool steps until the condition holds (at most five real seconds).
    bool poolUntil(const std::function<bool()> &condition) {
        return QTest::qWaitFor(
            [&] {
                clock->advance(LivingRoomViewModel::kPoolDelaySeconds);
                return condition();
            },
            5000);
    }
    static QStringList poolTexts() {
        QStringList texts;
        if (model().messageArray())
            for (const auto &line : *model().messageArray())
                texts << line->content();
        return texts;
    }
    static int toastCount(const QString &text) {
        int n = 0;
        for (QWidget *bar : TipManager::bars())
            for (const QLabel *label : bar->findChildren<QLabel *>())
                n += label->text() == text ? 1 : 0;
        return n;
    }

    std::unique_ptr<ManualClock> clock;
    ChatService service;
    Recorder rec; // outlives the client
    RCIMClient client;
};

} // namespace roomtest
