// Search opens ready to type: the caret in its field, the keyboard up with its search key, which
// searches; coming back to the screen later leaves the keyboard down.
#include "tests/net/NetTestSupport.h"
#include "tests/ui/Finger.h"

#include "app/ZVTabBarController.h"
#include "discovery/SearchViewController.h"
#include "discovery/ZVHomeViewController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/system/Window.h"
#include "sandbox/SandboxRequestLog.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Two tests run the search screen against the sandbox server, in a window the fixture makes anew
// for each of them. Time is moved by hand through the clock, so a navigation or a tap is followed
// by settle() before its result is checked. The first test goes from the home screen's button over
// the on-screen keyboard to the request in the server's log, then away and back. The second
// measures pixels in the field before and after text is set. The screen and the keyboard are
// shared by the whole process, so TearDown ends editing before the window goes.
class SearchFocus : public nettest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        window = new ui::Window;
        ui::Application::shared().setDelegateWindow(window);
    }
    void TearDown() override {
        // Editing ends first, and the second on the clock lets whatever that sets going run out
        // while the window still exists.
        ui::endEditing(&ui::Screen::mainScreen());
        clock.advance(1);
        delete window;
    }
    // Twenty steps of 0.05 make one second. Small steps, unlike one jump, leave room for work that
    // an earlier step has started.
    void settle() {
        for (int i = 0; i < 20; ++i)
            clock.advance(0.05);
    }

    ManualClock clock;
    ui::Window *window = nullptr;
};

TEST_F(SearchFocus, TheFieldTakesTheCaretAndTheSearchKeySearches) {
    auto *shell = new ZVTabBarController(window);
    window->setRootViewController(shell);
    window->makeKeyAndVisible();
    // Qt gives a widget focus only inside the active window; without this the hasFocus() check
    // below could not hold.
    QApplication::setActiveWindow(&ui::Screen::mainScreen());
    auto *nav = qobject_cast<ui::NavigationController *>(shell->selectedViewController());
    ASSERT_NE(nav, nullptr);
    settle();
    // The search mark at the top right of the home screen.
    ui::Button *mark = nav->navigationBar()->rightButton();
    ASSERT_TRUE(mark && mark->isVisible());
    Finger finger(&ui::Screen::mainScreen(), &clock);
    // The finger works in screen coordinates, so the button's centre is mapped from its own.
    // Dividing by 2.0 keeps the half of an odd size.
    finger.tap(mark->mapTo(&ui::Screen::mainScreen(), QPointF(mark->width() / 2.0, mark->height() / 2.0)));
    settle();
    auto *search = qobject_cast<SearchViewController *>(nav->topViewController());
    ASSERT_NE(search, nullptr);
    ui::SystemKeyboard &keyboard = ui::SystemKeyboard::shared();
    EXPECT_TRUE(search->searchTextField()->hasFocus());
    ASSERT_TRUE(keyboard.isVisible());
    EXPECT_EQ(keyboard.input(), search->searchTextField());
    EXPECT_EQ(keyboard.returnKeyCaption(), QStringLiteral("搜索"));

    // Key frames are relative to the keyboard's panel and need mapping too. Typing by taps shows
    // that the keys reach the field, which setting its text would not.
    for (const char *caption : {"z", "o", "r", "v"}) {
        const QRectF key = keyboard.keyFrame(QString::fromLatin1(caption));
        finger.tap(keyboard.panel()->mapTo(&ui::Screen::mainScreen(), key.center()));
    }
    EXPECT_EQ(search->searchTextField()->text(), "zorv");
    finger.tap(keyboard.panel()->mapTo(&ui::Screen::mainScreen(),
                                       keyboard.keyFrame(QStringLiteral("搜索")).center()));
    // The wait must come before first(), which needs at least one entry in the log.
    ASSERT_TRUE(server.requestLog().waitFor(QStringLiteral("/search/room")));
    EXPECT_EQ(server.requestLog().entries(QStringLiteral("/search/room")).first().params.value("keywords"),
              "zorv");
    settle();
    EXPECT_FALSE(keyboard.isVisible()) << "searching takes the keyboard down";

    // Back from another screen: the results stay in view, the keyboard down.
    nav->pushViewController(new ui::ViewController, false);
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(nav->topViewController(), search);
    EXPECT_FALSE(keyboard.isVisible());
}

// Words typed in Chinese sit where the placeholder's do, not some points above them.
TEST_F(SearchFocus, TypedChineseSitsLevelWithThePlaceholder) {
    auto *shell = new ZVTabBarController(window);
    window->setRootViewController(shell);
    window->makeKeyAndVisible();
    auto *nav = qobject_cast<ui::NavigationController *>(shell->selectedViewController());
    ASSERT_NE(nav, nullptr);
    auto *search = new SearchViewController;
    nav->pushViewController(search, false);
    settle();
    QLineEdit *field = search->searchTextField();
    ASSERT_TRUE(field && field->isVisible());
    ui::endEditing(&ui::Screen::mainScreen()); // no caret in the picture
    settle();
    // The middle of the dark rows in the field's place on the screen.
    const auto inkMiddle = [&] {
        // The field's place in screen points is used directly as pixel positions, which needs a
        // picture at one pixel per point.
        const QImage image = ui::Screen::mainScreen().grab().toImage();
        const QRect area(field->mapTo(&ui::Screen::mainScreen(), QPoint(0, 0)), field->size());
        int top = -1, bottom = -1;
        // Only the left half of the field counts, and one dark pixel is enough to mark a row.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x < area.left() + area.width() / 2; ++x)
                if (qGray(image.pixel(x, y)) < 200) {
                    // The top stays at the first marked row while the bottom moves on to the last:
                    // rows 30 to 43 give 36.5.
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
        EXPECT_GE(top, 0) << "no ink";
        return (top + bottom) / 2.0;
    };
    // With text in the field, the first measurement would not be of the placeholder.
    ASSERT_TRUE(field->text().isEmpty());
    const double placeholder = inkMiddle();
    field->setText(QStringLiteral("阿离"));
    settle();
    EXPECT_NEAR(inkMiddle(), placeholder, 1.0);
}

} // namespace
