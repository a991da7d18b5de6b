// Pictures of the emulated keyboard in the forms and of the wheel age picker, for scripts/screenshots
// (keyboard-digits.png, keyboard-code-pad.png, age-wheel.png), and the forms' looks checked on the
// screen's pixels: captions shown whole, texts at the screens' 15-point edges.
#include "JourneyFixture.h"
#include "Screenshot.h"

#include "platform/share/ShareService.h"
#include "platform/share/SocialStandIn.h"
#include "sandbox/SandboxRequestLog.h"
#include "usercentre/AccountBindCells.h"
#include "usercentre/SharedButton.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVUserDescViewController.h"

#include <QScopeGuard>

namespace {

using zorvtest::saveScreenshot;

class FormScreenshots : public Journey {
protected:
    // What the phone's screen shows now.
    static QImage shot() { return screen()->grab().toImage(); }
    // Text drawn on white: the pixels clearly darker than the paper.
    static bool ink(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 170; }
    static int inkIn(const QImage &image, const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.rect().contains(x, y) && ink(image, x, y);
        return n;
    }
    // The screen rectangle of a widget.
    static QRect onScreen(const QWidget *w) { return QRect(w->mapTo(screen(), QPoint(0, 0)), w->size()); }
};

TEST_F(FormScreenshots, KeyboardPagesAndTheAgeWheel) {
    // Phone login: the password half typed, on the digits and symbols page.
    meTab();
    tap(QStringLiteral("点击登录"));
    tap(QStringLiteral("手机号登录"));
    settle(1);
    type(SandboxSessions::kSampleMobile);
    type(QStringLiteral("zorv12"));
    ASSERT_EQ(keyboard().layout(), ui::SystemKeyboard::Layout::Digits);
    settle();
    EXPECT_TRUE(saveScreenshot(QStringLiteral("keyboard-digits")));

    // Registration: the code field on the number pad, its return key moving on.
    tap(QStringLiteral("注册新帐号"));
    settle(1);
    type(QStringLiteral("13700000002"));
    tap(QStringLiteral("获取验证码"));
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/passport/user/getVerifyCode")));
    ASSERT_TRUE(codeFieldTakesTheCaret());
    type(QStringLiteral("24"));
    settle();
    EXPECT_TRUE(saveScreenshot(QStringLiteral("keyboard-code-pad")));
    ui::endEditing(screen());
    settle(1);

    // The age sheet of the user information screen: year, month and day wheels.
    tabs->dismissViewControllerAnimated(false);
    settle(1);
    logInWithPhone();
    ZVUserInfoController *info = openUserInfo();
    ASSERT_NE(info, nullptr);
    tap(QStringLiteral("年龄"));
    settle(1);
    ASSERT_NE(tabs->findChild<ZVUserInfoEditController *>(), nullptr);
    EXPECT_FALSE(keyboard().isVisible());
    EXPECT_TRUE(saveScreenshot(QStringLiteral("age-wheel")));
    tapAt(QPointF(187, 150));
}

// The login sheet's tiles show their captions whole ("QQ登录" with the foot of its 登), as the
// caption alone draws it.
TEST_F(FormScreenshots, TheLoginSheetsTilesShowTheirCaptionsWhole) {
    ShareService::shared().setSocialBackend(std::make_shared<SocialStandIn>(QUrl(server.baseUrl())));
    const auto noApps = qScopeGuard([] { ShareService::shared().setSocialBackend(nullptr); });
    meTab();
    tap(QStringLiteral("点击登录"));
    settle(1);
    auto *sheet = qobject_cast<ZVLoginPanelViewController *>(tabs->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->shareButtons().size(), 3);
    const QImage screenNow = shot();
    for (SharedButton *tile : sheet->shareButtons()) {
        const ui::Label *caption = tile->titleLabel();
        SCOPED_TRACE(caption->text().toStdString());
        ui::Label alone(caption->text());
        alone.setFont(caption->font());
        alone.setPalette(caption->palette());
        alone.setAlignment(caption->alignment());
        alone.resize(caption->size());
        QImage drawn(caption->size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        alone.render(&drawn);
        const int whole = inkIn(drawn, drawn.rect());
        ASSERT_GT(whole, 30);
        // The caption's place on the screen, and a little more below it.
        const QRect area = onScreen(caption).adjusted(0, 0, 0, 6);
        EXPECT_NEAR(inkIn(screenNow, area), whole, whole / 10);
    }
    EXPECT_TRUE(saveScreenshot(QStringLiteral("login-sheet-tiles"), {QStringLiteral("QQ登录")}));
    sheet->dismiss();
    settle(1);
}

// The user information's nick name in Chinese sits level with its caption "昵称", as the other
// rows' values sit with theirs (the field drew it some 4 points higher).
TEST_F(FormScreenshots, TheNickNameSitsLevelWithItsCaption) {
    logInWithPhone();
    ZVUserInfoController *info = openUserInfo();
    ASSERT_NE(info, nullptr);
    QLineEdit *name = info->nameTextField();
    ASSERT_FALSE(name->text().isEmpty());
    ASSERT_GT(name->text().front().unicode(), 0x2e80) << "a name in Chinese";
    const ui::Label *caption = nullptr;
    for (auto *label : name->parentWidget()->findChildren<ui::Label *>())
        if (label->text() == QStringLiteral("昵称"))
            caption = label;
    ASSERT_NE(caption, nullptr);
    const QImage screenNow = shot();
    // The middle of the ink's rows in a widget's place on the screen.
    const auto inkMiddle = [&](const QWidget *w) {
        const QRect area = onScreen(w);
        int top = -1, bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (inkIn(screenNow, QRect(area.left(), y, area.width(), 1)) > 0) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        EXPECT_GE(top, 0) << "no ink";
        return (top + bottom) / 2.0;
    };
    EXPECT_NEAR(inkMiddle(name), inkMiddle(caption), 1.0);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("user-info-nick-name")));
}

// Every row of the account screen ends its text or arrow 15 points from the right edge, the bound
// phone's masked number too.
TEST_F(FormScreenshots, TheAccountRowsEndFifteenPointsFromTheEdge) {
    ShareService::shared().setSocialBackend(std::make_shared<SocialStandIn>(QUrl(server.baseUrl())));
    const auto noApps = qScopeGuard([] { ShareService::shared().setSocialBackend(nullptr); });
    logInWithPhone();
    ui::NavigationController *nav = meTab();
    auto *me = qobject_cast<ZVProfileViewController *>(nav->topViewController());
    ASSERT_NE(me, nullptr);
    tapWidget(me->profileHeaderView()->settingsBtn());
    settle(1);
    tap(QStringLiteral("帐号与安全"));
    ASSERT_TRUE(waitUntil([&] { return showing(QStringLiteral("138****0000")); }));
    settle(1);
    const QImage screenNow = shot();
    int rows = 0;
    for (AccountBindCell *cell : screen()->findChildren<AccountBindCell *>()) {
        if (!cell->isVisible() || !onScreen(cell).intersects(screenNow.rect()))
            continue;
        ++rows;
        const QRect row = onScreen(cell).adjusted(0, 8, 0, -8); // clear of the separators
        int right = -1;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.right(); x > right; --x)
                if (qGray(screenNow.pixel(x, y)) < 230) // the light grey arrow counts
                    right = x;
        SCOPED_TRACE(cell->statusLabel()->text().toStdString());
        EXPECT_LE(right, 375 - 15);
        EXPECT_GE(right, 375 - 15 - 3);
    }
    EXPECT_GE(rows, 5) << "the phone, its password and the three outside apps";
    EXPECT_TRUE(saveScreenshot(QStringLiteral("account-security-rows"), {QStringLiteral("138****0000")}));
    nav->popToRootViewControllerAnimated(false);
    settle();
}

// The self-description starts at the 15-point edge its counter keeps.
TEST_F(FormScreenshots, TheSelfDescriptionKeepsTheEdge) {
    logInWithPhone();
    ZVUserInfoController *info = openUserInfo();
    ASSERT_NE(info, nullptr);
    tap(QStringLiteral("个人介绍"));
    settle(1);
    auto *desc = qobject_cast<ZVUserDescViewController *>(info->navigationController()->topViewController());
    ASSERT_NE(desc, nullptr);
    ASSERT_FALSE(desc->introduceTextView()->toPlainText().isEmpty());
    const QImage screenNow = shot();
    const QRect text = onScreen(desc->introduceTextView()).adjusted(0, 2, 0, -2);
    int left = text.right();
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x < left; ++x)
            if (ink(screenNow, x, y))
                left = x;
    EXPECT_GE(left, 15);
    EXPECT_LE(left, 15 + 2);
    EXPECT_TRUE(saveScreenshot(QStringLiteral("me-user-desc"), {QStringLiteral("个人介绍")}));
    info->navigationController()->popToRootViewControllerAnimated(false);
    settle();
}

} // namespace
