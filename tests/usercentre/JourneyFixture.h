#pragma once

// The phone as a user holds it: the app's tabs over the stand-in service, the finger on the
// screen and the emulated keyboard's keys, and a check that nothing is left over the screens.
#include "../ui/Finger.h"
#include "StandInFixture.h"

#include "app/TipManager.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVErrorHandler.h"
#include "app/version/FadeAnimator.h"
#include "platform/imagepicker/ImagePicker.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "sandbox/SandboxRequestLog.h"
#include "usercentre/ZVProfileViewController.h"
#include "usercentre/ZVUserInfoController.h"
#include "usercentre/ZVUserInfoEditController.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

class Journey : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        // As the app wires the service's refusals: a message, and a logout for a dead session.
        ZVErrorHandler::setShowErrorHook(
            [](const QString &description) { TipManager::showError(description); });
        ZVErrorHandler::setLogoutHook([] { UserViewModel::sharedInstance().logout(); });
        tabs = new ZVTabBarController;
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        QApplication::setActiveWindow(screen());
        settle(1);
    }
    void TearDown() override {
        ImagePicker::setChosenFileForTesting(std::nullopt);
        ui::endEditing(screen());
        settle(1);
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        ZVErrorHandler::setShowErrorHook({});
        ZVErrorHandler::setLogoutHook({});
        StandInFixture::TearDown();
    }
    static QWidget *screen() { return &ui::Screen::mainScreen(); }
    static ui::SystemKeyboard &keyboard() { return ui::SystemKeyboard::shared(); }

    // Lets animations and delayed calls run for `seconds` of the manual clock.
    void settle(double seconds = 0.6) {
        for (double t = 0; t < seconds; t += 0.05) {
            clock.advance(0.05);
            QCoreApplication::processEvents();
        }
    }
    // Runs the event loop (and the manual clock) until `done`, for at most ten seconds.
    bool waitUntil(const std::function<bool()> &done) {
        return QTest::qWaitFor(
            [&] {
                clock.advance(0.02);
                return done();
            },
            10000);
    }
    void tapAt(const QPointF &onScreen) {
        Finger finger(screen(), &clock);
        finger.tap(onScreen);
        settle();
    }
    // The finger on the middle of the visible text `text` (a label, a button, a row's caption), as
    // a user looks for it; whatever lies on top there takes the tap.
    void tap(const QString &text) {
        QWidget *found = nullptr;
        for (QWidget *w : screen()->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->width() <= 0)
                continue;
            const auto *label = qobject_cast<QLabel *>(w);
            const auto *button = qobject_cast<ui::Button *>(w);
            if ((label && label->text() == text) || (button && button->currentTitle() == text))
                found = w; // the one made last lies on top
        }
        ASSERT_NE(found, nullptr) << qPrintable(text);
        tapWidget(found);
    }
    void tapWidget(QWidget *w) { tapAt(w->mapTo(screen(), QPointF(w->width() / 2.0, w->height() / 2.0))); }
    // The text is in sight: a label's or a (read-only) field's.
    bool showing(const QString &text) const {
        for (QLabel *l : screen()->findChildren<QLabel *>())
            if (l->isVisible() && l->text() == text)
                return true;
        for (QLineEdit *field : screen()->findChildren<QLineEdit *>())
            if (field->isVisible() && field->echoMode() == QLineEdit::Normal && field->text() == text)
                return true;
        return false;
    }
    // The keyboard is up and has come to rest in sight with the focused input's keys, as a user
    // waits for it before typing.
    bool keyboardInSight() const {
        QWidget *panel = keyboard().panel();
        return keyboard().isVisible() && keyboard().areKeysInSight() && panel && panel->isVisible() &&
               !ui::Animator::isAnimating(panel->parentWidget()) &&
               QRectF(panel->mapTo(screen(), QPointF(0, 0)), panel->size()) == keyboard().frame();
    }
    void pressKey(const QString &caption) {
        ASSERT_TRUE(waitUntil([&] { return keyboardInSight(); })) << qPrintable(caption);
        const QRectF key = keyboard().keyFrame(caption);
        ASSERT_FALSE(key.isEmpty()) << qPrintable(caption) << " not in "
                                    << qPrintable(keyboard().keyCaptions().join(' '));
        Finger finger(screen(), &clock);
        finger.tap(keyboard().panel()->mapTo(screen(), key.center()));
    }
    // Types on the emulated keys, turning to the digits page and back as needed.
    void type(const QString &text) {
        using Layout = ui::SystemKeyboard::Layout;
        for (QChar c : text) {
            const Layout page = keyboard().layout();
            if (page == Layout::Letters && c.isDigit())
                pressKey(QStringLiteral("123"));
            else if (page == Layout::Digits && c.isLetter())
                pressKey(QStringLiteral("ABC"));
            pressKey(QString(c));
        }
    }
    // Once the code is sent, the 4-digit code field takes the caret, on the number pad whose return
    // key moves on to the next field.
    bool codeFieldTakesTheCaret() {
        const bool taken = waitUntil([&] {
            const auto *field = qobject_cast<QLineEdit *>(keyboard().input());
            return field && field->maxLength() == 4 && field->hasFocus() &&
                   keyboard().layout() == ui::SystemKeyboard::Layout::NumberPad &&
                   keyboard().returnKeyCaption() == QStringLiteral("下一项");
        });
        if (!taken)
            ADD_FAILURE() << "the code field did not take the caret";
        return taken;
    }
    // "完成" on the password logs in with what was typed: the request carries `password`, and the
    // login holds.
    void logInWithTheDoneKey(const QString &password) {
        pressKey(QStringLiteral("完成"));
        ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/passport/user/login")));
        const QJsonObject sent =
            server.requestLog().entries(QStringLiteral("/passport/user/login")).last().params;
        EXPECT_EQ(sent.value("password").toString(), password);
        EXPECT_TRUE(waitUntil([] { return UserViewModel::sharedInstance().isLogin(); }));
    }
    // The me tab with its navigation stack.
    ui::NavigationController *meTab() {
        tapTab(3);
        return qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    }
    void tapTab(int index) {
        ui::TabBar *bar = tabs->tabBar();
        tapAt(bar->mapTo(screen(), bar->itemRect(index).center()));
    }
    // Nothing is left over the screens, and the tab bar answers.
    void expectNothingTraps() {
        settle(1);
        const QWidget *dim = FadeAnimator::dimmingView(&window);
        EXPECT_TRUE(!dim || !dim->isVisible()) << "a dimmed layer stayed";
        EXPECT_EQ(tabs->presentedViewController(), nullptr) << "a sheet stayed";
        for (auto *sheet : screen()->findChildren<ZVUserInfoEditController *>())
            EXPECT_FALSE(sheet->viewIfLoaded() && sheet->viewIfLoaded()->isVisible());
        ui::endEditing(screen());
        settle();
        if (tabs->tabBar()->isVisible()) {
            tapTab(0);
            EXPECT_EQ(tabs->selectedIndex(), 0);
            tapTab(3);
            EXPECT_EQ(tabs->selectedIndex(), 3);
        } else {
            ADD_FAILURE() << "the tab bar is not in sight";
        }
    }
    ZVUserInfoController *openUserInfo() {
        ui::NavigationController *nav = meTab();
        tap(UserViewModel::sharedInstance().curUserAll()->user()->nick_name());
        settle(1);
        return qobject_cast<ZVUserInfoController *>(nav->topViewController());
    }

    ZVTabBarController *tabs = nullptr;
};
