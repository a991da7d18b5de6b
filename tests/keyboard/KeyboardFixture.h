#pragma once

// A shown phone window for the chat keyboards, logged in or out, with the manual clock, and a
// delegate that writes down what the bar or the keyboard told it.

#include "tests/ui/UiFixture.h"

#include "interaction/keyboard/ChatKeyBoardDelegate.h"
#include "interaction/keyboard/ChatToolBarDelegate.h"

#include "app/im/ZVCustomMessageModel.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Application.h"

#include <QApplication>

#include <memory>

namespace keyboardtest {

// Every press of the bar, as "face 1 0" (selected, keyboard state).
class BarLog : public ChatToolBarDelegate {
public:
    QStringList calls;
    QStringList sent;
    int logins = 0;
    static QString flags(bool a, bool b) { return QStringLiteral("%1 %2").arg(int(a)).arg(int(b)); }
    void chatToolBarFaceBtnPressed(ChatToolBar *, bool s, bool k) override { calls << "face " + flags(s, k); }
    void chatToolBarGiftBtnPressed(ChatToolBar *, bool s, bool k) override { calls << "gift " + flags(s, k); }
    void chatToolBarSendBtnPressed(ChatToolBar *, bool s, bool k) override { calls << "send " + flags(s, k); }
    void chatToolBarMoreBtnPressed(ChatToolBar *, bool s, bool k) override { calls << "more " + flags(s, k); }
    void chatToolBarSendText(const QString &text) override { sent << text; }
    void chatKeyBoardWillShowLogin(ChatToolBar *) override { ++logins; }
};

// The lines a keyboard handed over, copied as the room would.
class KeyboardLog : public ChatKeyBoardDelegate {
public:
    QList<ZVCustomMessageModel> lines;
    QList<std::function<void()>> notSent; // each line's own "not sent", as the room would call it
    int giftPanels = 0, logins = 0, facePresses = 0;
    void chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message, const std::function<void()> &,
                                       const std::function<void()> &error) override {
        lines << message;
        notSent << error;
    }
    void chatKeyBoardShouldShowGiftPanel(ChatKeyBoardBase *) override { ++giftPanels; }
    void chatKeyBoardWillShowLogin(ChatKeyBoardBase *) override { ++logins; }
    void chatKeyBoardFaceBtnPressed(ChatKeyBoardBase *, bool) override { ++facePresses; }
};

class KeyboardTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        clock = std::make_unique<ManualClock>();
        root = new LoggingController("room", &log);
        show(root);
        QApplication::setActiveWindow(&ui::Screen::mainScreen());
        logIn(true);
    }
    void TearDown() override {
        for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        clock->advance(1);
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        ui::Screen::setPortraitSizeOverride(QSizeF());
        UiTest::TearDown();
        clock.reset();
    }
    static void logIn(bool in) {
        if (!in) {
            UserViewModel::sharedInstance().setCurUserAll(nullptr);
            return;
        }
        auto user = std::make_shared<UserItem>();
        user->setId(QStringLiteral("10001"));
        auto record = std::make_shared<UserAllItem>();
        record->setUser(user);
        UserViewModel::sharedInstance().setCurUserAll(record);
    }
    // Lets every animation and short delay run out.
    void settle() { clock->advance(0.5); }
    static ui::AlertBase *loginAlert() {
        const auto alerts = ui::AlertBase::visibleAlerts();
        return alerts.isEmpty() ? nullptr : alerts.last();
    }

    std::unique_ptr<ManualClock> clock;
    LoggingController *root = nullptr;
};

} // namespace keyboardtest
