/*
 * Gives push tests a PushHandler whose effects on the application are written to one list of
 * strings in the order they happen. makeHandler() replaces the handler's environment with lambdas
 * that record each call. For remote notifications and device tokens they also pass the data back
 * into the same handler, so the path continues as in the application. The PushClient is shared by
 * the process and is reset before and after each test.
 */
#pragma once

#include "app/push/PushHandler.h"
#include "app/settings/ZVUtil.h"
#include "platform/push/DesktopNotifier.h"
#include "platform/push/PushClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace pushtest {

// A desktop that shows every notification and lets the test click it.
class FakeDesktop : public DesktopNotifier {
public:
    struct Shown {
        QString title, body;
        std::function<void()> onClick;
    };
    bool show(const QString &title, const QString &body, std::function<void()> onClick) override {
        shown.append({title, body, std::move(onClick)});
        return true;
    }
    QList<Shown> shown;
};

// What a handler drove, in order: "tip:<text>", "route:<type>/<id>", "badge:<n>",
// "deliver", "token:<token>", "activate".
class PushTest : public ::testing::Test {
protected:
    void SetUp() override {
        PushClient::shared().resetForTesting();
        handler = makeHandler();
    }
    void TearDown() override {
        // The handler goes before the client it works with is reset.
        handler.reset();
        PushClient::shared().resetForTesting();
    }

    std::unique_ptr<PushHandler> makeHandler() {
        auto h = std::make_unique<PushHandler>();
        // The lambdas are stored inside this handler and used after the unique_ptr has moved to
        // the caller, so they hold the plain pointer.
        PushHandler *raw = h.get();
        PushHandler::Environment &env = h->environment();
        env.isApplicationActive = [this] { return active; };
        env.showTip = [this](const QString &t) { events << "tip:" + t; };
        env.routeWithItem = [this](const ZVPushModel &m) {
            events << "route:" + m.jump_type() + "/" + m.jump_id();
        };
        env.setApplicationIconBadgeNumber = [this](qint64 n) { events << "badge:" + QString::number(n); };
        env.deliverRemoteNotification = [this, raw](const QVariantMap &payload) {
            events << "deliver";
            raw->applicationDidReceiveRemoteNotification(payload);
        };
        env.deliverDeviceToken = [this, raw](const QByteArray &token) {
            events << "token:" + QString::fromLatin1(token);
            raw->registerDeviceToken(token);
        };
        env.activateApplication = [this] {
            events << "activate";
            // From here on isApplicationActive answers true.
            active = true;
        };
        // A borrowed pointer: desktop is declared before handler and so outlives it.
        env.desktopNotifier = &desktop;
        return h;
    }

    // As text in the order system, broadcast, sum, so that a failure prints all three.
    QStringList counters() const {
        ZVRedNotify *c = handler->redNofity();
        return {QString::number(c->notify_sys()), QString::number(c->notify_broadcast()),
                QString::number(c->notify_sysandbroadcast())};
    }

    bool active = true;
    QStringList events;
    FakeDesktop desktop;
    std::unique_ptr<PushHandler> handler;
};

} // namespace pushtest
