// Pictures of the shell for people to look at (scripts/screenshots). Without ZORV_SCREENSHOT_DIR the
// pictures are still taken, so the drawing code runs in every test run, but nothing is written.
#include "Screenshot.h"
#include "ShellFixture.h"

#include "app/TipManager.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/SystemKeyboard.h"

#include <QDir>
#include <QLineEdit>

namespace {

// A failed save is reported with the picture's name but doesn't stop the run, so the remaining
// pictures are still taken.
void save(const QString &name) {
    EXPECT_TRUE(zorvtest::saveScreenshot(name)) << name.toStdString();
}

class PushedScreen : public ui::ViewController {
public:
    PushedScreen() { setTitle(QStringLiteral("直播间详情")); }
};

// A screen that may turn, as a live room with a wide stream does.
class TurningScreen : public ui::ViewController {
public:
    TurningScreen() { setTitle(QStringLiteral("横屏")); }
    // Permits the turn to landscape while this screen is on top.
    bool shouldAutorotate() override { return true; }
};

} // namespace

TEST_F(ShellTest, Screenshots) {
    ZORV_PICTURES_ONLY(); // what these screens show is checked by the tests beside it
    ManualClock clock;
    save(QStringLiteral("shell-portrait"));

    shell->setSelectedIndex(3);
    save(QStringLiteral("shell-profile-tab"));
    shell->setSelectedIndex(0);

    auto *nav = qobject_cast<ui::NavigationController *>(shell->selectedViewController());
    // Pushed without animation, so the picture can be taken at once with no clock step.
    nav->pushViewController(new PushedScreen, false);
    save(QStringLiteral("shell-pushed"));

    TipManager::showTip(QStringLiteral("举报成功，我们会尽快处理"));
    // Lets the toast finish appearing before the picture. The longer step after it lets the toast
    // go away, so the next one is pictured alone.
    clock.advance(0.6);
    save(QStringLiteral("shell-toast-tip"));
    clock.advance(2.0);
    TipManager::showError(QStringLiteral("网络异常，请稍后再试"));
    clock.advance(0.6);
    save(QStringLiteral("shell-toast-error"));
    clock.advance(2.0);
    // Much longer than the other messages, to show how the toast lays out text that doesn't fit on
    // one line.
    TipManager::showTip(QStringLiteral(
        "您关注的主播开播啦，快来看看今晚的比赛直播吧，精彩不容错过，还有更多福利等你来领取哦"));
    clock.advance(0.6);
    save(QStringLiteral("shell-toast-long"));
    clock.advance(2.0);

    auto *input = new QLineEdit(nav->topViewController()->view());
    ui::setFrame(input, QRectF(20, 100, 335, 36));
    input->setPlaceholderText(QStringLiteral("请输入内容..."));
    input->show();
    // The keyboard follows input focus, and Qt gives a field active focus only in an active
    // window. The result of the wait is dropped, because the keyboard check below is the one that
    // counts.
    ui::Screen::mainScreen().activateWindow();
    QApplication::setActiveWindow(&ui::Screen::mainScreen());
    (void)QTest::qWaitForWindowActive(&ui::Screen::mainScreen());
    input->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([] { return ui::SystemKeyboard::shared().isVisible(); }));
    clock.advance(0.3);

    save(QStringLiteral("shell-keyboard"));
    auto *phone = new QLineEdit(nav->topViewController()->view());
    ui::setFrame(phone, QRectF(20, 150, 335, 36));
    phone->setPlaceholderText(QStringLiteral("请输入手机号"));
    // This hint asks for digits, so moving the focus here swaps the keyboard for the number pad.
    phone->setInputMethodHints(Qt::ImhDigitsOnly);
    phone->show();
    phone->setFocus();
    clock.advance(0.3);
    save(QStringLiteral("shell-keyboard-number-pad"));
    // Sends the keyboard away before the turn, so the landscape picture shows only the screen.
    phone->clearFocus();
    clock.advance(0.3);

    nav->pushViewController(new TurningScreen, false);
    // The turning screen must already be on top when the orientation changes, as it is the one
    // that allows rotation. Width and height then swap, giving 667 by 375.
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(ui::Screen::mainScreen().bounds(), QRectF(0, 0, 667, 375));
    save(QStringLiteral("shell-landscape"));
    // The device object is shared, so portrait is restored for whatever runs next.
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
}
