// The feedback form, driven in the phone window against the stand-in service.
#include "../ui/Finger.h"
#include "../usercentre/StandInFixture.h"
#include "ToastWait.h"

#include "app/session/UserViewModel.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/views/Button.h"
#include "sandbox/SandboxRequestLog.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/ZVFeedbackViewController.h"
#include "usercentre/ZVPhoneTextField.h"

#include <QApplication>
#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zorvtest::toastShown;

// The form is pushed over a plain root screen, so the tests can tell from the top controller
// whether it is still open or has closed itself after sending.
class Feedback : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        nav = new ui::NavigationController(new ui::ViewController);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        // The user model is shared by the whole process, so a login left in it would reach the
        // next test and fill in its number field.
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        StandInFixture::TearDown();
    }
    // Pushes without animation and then moves the test clock on one second, so that timed work
    // started by the push is over before a test touches the form.
    ZVFeedbackViewController *open() {
        auto *screen = new ZVFeedbackViewController;
        nav->pushViewController(screen, false);
        clock.advance(1);
        return screen;
    }
    // Types the number and the text as a user would, then taps the send button.
    void fillAndSend(ZVFeedbackViewController *screen, const QString &phone, const QString &content) {
        // The field may start out holding the bound mobile, and key clicks add to what is there,
        // so it is emptied first. The text below needs no clearing, because setPlainText()
        // replaces it.
        screen->phoneTextField()->clear();
        QTest::keyClicks(screen->phoneTextField(), phone);
        screen->contentTextView()->setPlainText(content);
        QTest::mouseClick(screen->feedbackBtn(), Qt::LeftButton);
    }

    // Made anew for each test and set as the window's root; nothing here deletes it.
    ui::NavigationController *nav = nullptr;
};

// A tap into either field gives it the caret and the keyboard, and what is typed then stays; only a
// tap on the empty area takes the keyboard away.
TEST_F(Feedback, ATapIntoAFieldKeepsItsCaretAndTheEmptyAreaEndsEditing) {
    ZVFeedbackViewController *screen = open();
    QWidget *phone = &ui::Screen::mainScreen();
    // Qt reports no focus widget while the application has no active window, so the focus checks
    // below depend on this.
    QApplication::setActiveWindow(phone);
    Finger finger(phone, &clock);
    // The centre of a widget in the phone's coordinates, which the finger works in; mapTo()
    // requires the widget to lie inside the phone.
    const auto middleOf = [&](QWidget *w) {
        return w->mapTo(phone, QPointF(w->width() / 2.0, w->height() / 2.0));
    };
    const struct {
        QWidget *field;
        const char *typed;
    } fields[] = {{screen->phoneTextField(), "138"}, {screen->contentTextView(), "hello"}};
    for (const auto &f : fields) {
        SCOPED_TRACE(f.typed);
        finger.tap(middleOf(f.field));
        clock.advance(0.3);
        EXPECT_TRUE(f.field->hasFocus());
        EXPECT_EQ(ui::SystemKeyboard::shared().input(), f.field);
        EXPECT_TRUE(ui::SystemKeyboard::shared().isVisible());
        // The keys go to whatever has the caret, not to the tapped field, so a misplaced caret
        // shows up as wrong text after the loop.
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClicks(focused, QString::fromLatin1(f.typed));
    }
    // Read only after both taps, so the number must also outlive the caret's move to the text.
    EXPECT_EQ(screen->phoneTextField()->text(), "138");
    EXPECT_EQ(screen->contentTextView()->toPlainText(), "hello");

    // Below the send button lies the empty area.
    finger.tap(middleOf(screen->feedbackBtn()) + QPointF(0, 80));
    clock.advance(0.3);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(ui::SystemKeyboard::shared().isVisible());
}

TEST_F(Feedback, NumberStartsAsTheBoundMobile) {
    enum class Who { LoggedOut, NoBoundPhone, BoundPhone };
    const struct {
        const char *name;
        Who who;
        QString shown;
    } cases[] = {
        {"logged out", Who::LoggedOut, QString()},
        {"no bound phone", Who::NoBoundPhone, QString()},
        {"bound phone", Who::BoundPhone, QStringLiteral("138-0000-0000")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts logged out; otherwise the login of one row would carry over into the
        // next.
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        if (c.who == Who::NoBoundPhone)
            logInWithWechat();
        else if (c.who == Who::BoundPhone)
            logInWithPhone();
        ZVFeedbackViewController *screen = open();
        EXPECT_EQ(screen->phoneTextField()->text(), c.shown);
        EXPECT_EQ(screen->contentTextView()->placeHolder(), QStringLiteral("请留下您的问题，方便我们答复。"));
        nav->popViewControllerAnimated(false);
    }
}

TEST_F(Feedback, ChecksNumberBeforeTextAndSendsBlanks) {
    const QString path = QStringLiteral("/api/feedback/submit");
    // The first row lacks both parts and must get the toast about the number, which proves that
    // the number is checked first. In the last row three blanks count as text and must be stored
    // untrimmed.
    const struct {
        const char *name;
        QString phone, content;
        QString toast;
        bool sent;
    } cases[] = {
        {"no number, no text", "", "", QStringLiteral("手机号码不正确！"), false},
        {"short number", "1380000", "help", QStringLiteral("手机号码不正确！"), false},
        {"not starting with 1", "23800000000", "help", QStringLiteral("手机号码不正确！"), false},
        {"no text", "13912345678", "", QStringLiteral("请留下您的问题！"), false},
        {"blanks only", "13912345678", "   ", QStringLiteral("感谢您的反馈，我们会尽快答复"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that a count of 0 below speaks of this tap alone.
        server.requestLog().clear();
        QPointer<ZVFeedbackViewController> screen = open();
        fillAndSend(screen, c.phone, c.content);
        EXPECT_TRUE(toastShown(c.toast));
        if (!c.sent) {
            EXPECT_EQ(server.requestLog().count(path), 0);
            // The faulty field has the caret (the window's focus child: under X the window may be
            // inactive).
            QWidget *faulty = c.toast == QStringLiteral("请留下您的问题！")
                                  ? static_cast<QWidget *>(screen->contentTextView())
                                  : static_cast<QWidget *>(screen->phoneTextField());
            EXPECT_EQ(faulty->window()->focusWidget(), faulty);
            nav->popViewControllerAnimated(false);
            continue;
        }
        // Success shows as the form leaving the top of the stack. Should it be deleted meanwhile,
        // the QPointer turns null, which differs from the root screen too, so the wait still ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->topViewController() != screen.data(); }, 5000));
        const QJsonArray stored = sandboxFeedback(server);
        ASSERT_FALSE(stored.isEmpty());
        // The record's title carries the phone number, as the bare digits typed.
        EXPECT_EQ(stored.last()[QStringLiteral("title")].toString(), c.phone);
        EXPECT_EQ(stored.last()[QStringLiteral("content")].toString(), c.content);
    }
}

TEST_F(Feedback, RefusalKeepsTheForm) {
    ZVFeedbackViewController *screen = open();
    const QString tooLong(3000, QLatin1Char('x')); // the service takes at most 2,000 characters
    fillAndSend(screen, QStringLiteral("13912345678"), tooLong);
    EXPECT_TRUE(toastShown(QStringLiteral("反馈内容不正确")));
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->contentTextView()->toPlainText(), tooLong);
    // After a refusal the button must work again, so that the user can shorten the text and resend
    // it.
    EXPECT_TRUE(screen->feedbackBtn()->isEnabled());
    EXPECT_TRUE(sandboxFeedback(server).isEmpty());
}

} // namespace
