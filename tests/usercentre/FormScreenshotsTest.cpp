// Pictures of the emulated keyboard in the forms and of the wheel age picker, for scripts/screenshots
// (keyboard-digits.png, keyboard-code-pad.png, age-wheel.png).
#include "JourneyFixture.h"
#include "Screenshot.h"

#include "sandbox/SandboxRequestLog.h"

namespace {

using zorvtest::saveScreenshot;

class FormScreenshots : public Journey {};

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

} // namespace
