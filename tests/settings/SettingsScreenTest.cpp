// The settings screen driven through the real tab bar shell, logging in against the stand-in service.
#include "PictureCache.h"
#include "ToastWait.h"

#include "app/GlobalAppService.h"
#include "app/TipManager.h"
#include "app/ZVTabBarController.h"
#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebScreen.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVResponseCache.h"
#include "app/router/ZVPlaceholderViewController.h"
#include "app/session/UserViewModel.h"
#include "app/settings/ZVSettingsController.h"
#include "app/settings/ZVSettingsStore.h"
#include "discovery/HomeViewModel.h"
#include "discovery/ZVHomeViewController.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"
#include "player/ZVVideoQualityTitles.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVPhoneLoginViewController.h"
#include "usercentre/ZVProfileViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

using zorvtest::toastShown;

// The app's window with the tab bar shell, the "me" tab selected, and the stand-in service.
class SettingsScreen : public ::testing::Test {
protected:
    // The order matters: the server address and the logged-out state are set before the tab bar
    // exists, because showing the window makes the home tab send its request at once. A failed
    // ASSERT here ends SetUp, and googletest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
        tabs = new ZVTabBarController;
        window.setRootViewController(tabs);
        window.makeKeyAndVisible();
        // The home tab, shown first, asks for its sections at once; its answer (which the reply
        // cache keeps) is in before the test begins.
        auto *homeStack = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
        auto *home =
            homeStack ? qobject_cast<ZVHomeViewController *>(homeStack->topViewController()) : nullptr;
        // The null check comes first, so the wait never dereferences a missing home controller.
        // The wait runs in real time, up to ten seconds, since the reply comes over HTTP and not
        // from the manual clock.
        ASSERT_TRUE(home && QTest::qWaitFor([&] { return !home->viewModel()->items().isEmpty(); }, 10000));
        tabs->setSelectedIndex(3);
        // The home tab's moves are over before the test begins: among them the hint that scrolls
        // its column strip once in the program, which shows (and loads the picture of) one more
        // column.
        clock.advance(ZVHomeViewController::kHintDelay + 2);
    }
    // The maker is static and may hold a lambda that refers to a test's local variables, so it is
    // cleared before the next test can call it.
    void TearDown() override { ZVWebScreen::setMakerForTesting({}); }

    // Follows the selected tab, so the helpers built on it act on the profile stack only while tab
    // 3 stays selected.
    ui::NavigationController *stack() const {
        return qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    }
    ui::ViewController *top() const { return stack()->topViewController(); }
    // Calls the profile screen's handler directly and moves the clock one second so that the push
    // finishes. If another screen ends up on top the result is null; callers assert on it before
    // use, as the EXPECT here doesn't stop the test.
    ZVSettingsController *openSettings() {
        auto *me = qobject_cast<ZVProfileViewController *>(stack()->viewControllers().first());
        me->settingsBtnClick();
        clock.advance(1);
        auto *settings = qobject_cast<ZVSettingsController *>(top());
        EXPECT_NE(settings, nullptr);
        return settings;
    }
    // The ASSERT leaves only this helper, and the calling test runs on, so callers check the
    // outcome of the tap themselves. The click lands near the cell's top left corner, at (5, 5).
    void tap(ZVSettingsController *settings, int section, int row) {
        ui::TableViewCell *cell = settings->tableView()->cellAt({section, row});
        ASSERT_NE(cell, nullptr) << section << "/" << row;
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
        clock.advance(1);
    }
    // Logs in through the view model without any login screen. The callback writes to a local
    // variable, so the function waits for it before returning; the clock step afterwards lets
    // timed work that follows the login run.
    void logIn() {
        bool done = false;
        UserViewModel::sharedInstance().loginWithPhone(SandboxSessions::kSampleMobile,
                                                       SandboxSessions::kSamplePassword,
                                                       [&](const std::optional<ZVError> &) { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        ASSERT_TRUE(UserViewModel::sharedInstance().isLogin());
        clock.advance(1);
    }

    // Declared first, so it is built before the server and the window and destroyed after both;
    // neither outlives the clock.
    ManualClock clock;
    SandboxServer server;
    ui::Window window;
    ZVTabBarController *tabs = nullptr;
};

} // namespace

TEST(SettingsTexts, SizeFooterAndQualitySheetTables) {
    // The text is bytes divided by 1048576 with two decimals. 1572864 / 1048576 gives 1.50, while
    // 1049599 is 1 MiB plus 1023 bytes, about 1.00098, and still shows 1.00.
    const struct {
        qint64 bytes;
        const char *text;
    } sizes[] = {{0, "0.00M"}, {1023, "0.00M"}, {1048576, "1.00M"}, {1572864, "1.50M"}, {1049599, "1.00M"}};
    for (const auto &c : sizes)
        EXPECT_EQ(ZVSettingsController::cacheSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;

    EXPECT_EQ(ZVSettingsController::footerText("2.1.0", "35"), QStringLiteral("Version 2.1.0    Build 35"));

    // Index 0 is the cancel button and 6 lies past the last choice; both give -1, meaning no
    // quality to store. Indexes 1 to 5 map to the five codes between them.
    const qint64 codes[] = {-1, 269, 258, 259, 261, 264, -1};
    for (int index = 0; index <= 6; ++index)
        EXPECT_EQ(ZVSettingsController::qualityForSheetIndex(index), codes[index]) << index;
}

TEST_F(SettingsScreen, SwitchesAndQualityShowTheStoreChangeItAndSurviveARestart) {
    ZVSettingsController *settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->footerLabel()->text(),
              ZVSettingsController::footerText(GlobalAppService::appVersion(), GlobalAppService::build()));
    EXPECT_EQ(ui::frame(settings->footerLabel()).height(), 80);
    // With nothing stored yet the switches show the defaults: hardware decoding off, the other two
    // on, and quality 259. The clicks below flip each one, so every later value differs from its
    // default.
    EXPECT_FALSE(settings->hardDecodeSwitch()->isOn());
    EXPECT_TRUE(settings->tipNotWIFISwitch()->isOn());
    EXPECT_TRUE(settings->backgroundSoundSwitch()->isOn());
    EXPECT_EQ(settings->resolutionLabel()->text(), videoQualityTitle(259));

    for (ui::Switch *toggle :
         {settings->hardDecodeSwitch(), settings->tipNotWIFISwitch(), settings->backgroundSoundSwitch()})
        QTest::mouseClick(toggle, Qt::LeftButton);
    ZVSettingsStore &store = ZVSettingsStore::sharedInstance();
    // Read straight from the store to show that a click saves at once, with no step for leaving
    // the screen.
    EXPECT_TRUE(store.isHardDecode());
    EXPECT_FALSE(store.isTipNoWIFI());
    EXPECT_FALSE(store.isBackGroundPlay());

    // The quality sheet: the first choice stores 269, cancel keeps it.
    tap(settings, 2, 3);
    ASSERT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
    auto *sheet = qobject_cast<ui::ActionSheet *>(ui::AlertBase::visibleAlerts().first());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("播放清晰度"));
    ASSERT_EQ(sheet->numberOfButtons(), 6);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), QStringLiteral("取消"));
    // Button 0 is cancel, so button i carries the title of menu code i - 1: button 1 shows the
    // first code and button 5 the last.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(sheet->buttonTitleAtIndex(i), videoQualityTitle(ZVVideoQualityMenuCodes().at(i - 1)));
    sheet->clickButtonAtIndex(1);
    clock.advance(1);
    EXPECT_EQ(store.videoQuality(), 269);
    EXPECT_EQ(settings->resolutionLabel()->text(), videoQualityTitle(269));
    tap(settings, 2, 3);
    ASSERT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
    // Cancelling after 269 was stored, and not before, shows that cancel keeps the current choice
    // and doesn't fall back to the default 259.
    ui::AlertBase::visibleAlerts().first()->clickButtonAtIndex(0);
    clock.advance(1);
    EXPECT_EQ(store.videoQuality(), 269);
    EXPECT_EQ(settings->resolutionLabel()->text(), videoQualityTitle(269));

    // The next launch reads the file again; a new screen shows what was chosen.
    stack()->popViewControllerAnimated(false);
    // Setting the path anew makes the store load from disk, so the values checked below can't come
    // from memory. The old screen is popped first, and the one opened next builds its switches
    // from the reloaded values.
    DefaultsStore::standard().setFilePath(DefaultsStore::defaultFilePath());
    settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->hardDecodeSwitch()->isOn());
    EXPECT_FALSE(settings->tipNotWIFISwitch()->isOn());
    EXPECT_FALSE(settings->backgroundSoundSwitch()->isOn());
    EXPECT_EQ(settings->resolutionLabel()->text(), videoQualityTitle(269));
}

TEST_F(SettingsScreen, CacheSizeIsSummedInTheBackgroundAndClearingEmptiesEveryLayer) {
    // 1.5 MiB of downloaded pictures and two cached replies (a few hundred bytes), and nothing
    // else: not the home tab's pictures, nor an earlier test's.
    ASSERT_TRUE(zorvtest::emptySharedPictureCache());
    ImageLoader &images = ImageLoader::shared();
    ASSERT_TRUE(QDir().mkpath(images.diskDirectory()));
    QFile picture(images.diskDirectory() + QStringLiteral("/picture"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    // 1572864 bytes is exactly 1.5 MiB. The replies add far less than the roughly 5 KB needed to
    // move the second decimal, so the label must read 1.50M.
    picture.write(QByteArray(1572864, 'x'));
    picture.close();
    ZVResponseCache::reopenForTesting();
    ZVResponseCache::Cache &responses = ZVResponseCache::sharedCache();
    for (const char *key : {"/api/hotwar", "/api/home"})
        responses.setObject(QString::fromLatin1(key),
                            std::make_shared<ZVAPIResult>(QJsonObject{{"error", 0}, {"data", "rooms"}}));
    // Without this the checks for zero after clearing would pass even if nothing had ever been
    // cached on disk.
    ASSERT_GT(responses.diskCache().totalCost(), 0);

    // A screen that leaves before its sum arrives shows nothing and does not crash.
    {
        // A QPointer turns null by itself if popping the screen deletes it, so no dangling pointer
        // is left behind.
        QPointer<ZVSettingsController> early = openSettings();
        ASSERT_NE(early, nullptr);
        QSignalSpy earlySizes(early, &ZVSettingsController::cacheSizeShown);
        stack()->popViewControllerAnimated(false);
        // First the pool finishes its work, then processEvents delivers what it queued for this
        // thread. Only after both does a count of zero show that the late sum was dropped and not
        // merely still on its way.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(earlySizes.count(), 0);
    }

    ZVSettingsController *settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // The sum arrives from the background, so the label is polled; on a timeout the failure
    // message shows the text it had instead.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return settings->cacheSizeLabel()->text() == QStringLiteral("1.50M"); }, 10000))
        << settings->cacheSizeLabel()->text().toStdString();

    // Row 0 of section 3 clears the cache. The cleared label is "0M", whereas a computed sum of
    // zero would read "0.00M", so the two can be told apart.
    tap(settings, 3, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return settings->cacheSizeLabel()->text() == QStringLiteral("0M"); }, 10000));
    EXPECT_TRUE(toastShown(QStringLiteral("清除成功！")));
    EXPECT_EQ(images.diskUsage(), 0);
    // Memory and disk are checked separately because a lookup that misses in one layer could still
    // be answered by the other.
    EXPECT_EQ(responses.memoryCache().totalCount(), 0);
    EXPECT_EQ(responses.diskCache().totalCost(), 0);
    EXPECT_EQ(responses.diskCache().totalCount(), 0);
    EXPECT_FALSE(responses.object(QStringLiteral("/api/hotwar")));
    // Nothing late overwrites the cleared figure.
    QThreadPool::globalInstance()->waitForDone();
    // Same order as above: background work ends, then its queued results are delivered, and the
    // label must still show the cleared text.
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->cacheSizeLabel()->text(), QStringLiteral("0M"));
}

TEST_F(SettingsScreen, LoggedOutRowsRaiseTheLoginPanelWhoseLoginFillsTheScreen) {
    ZVSettingsController *settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // Section 4 holds the logout row, and it has no rows while nobody is logged in.
    EXPECT_EQ(settings->tableView()->rowCount(4), 0);
    EXPECT_EQ(settings->nameLabel()->text(), QStringLiteral("点击登录"));

    // Counts how often the panel reports its closing. It must rise by exactly one for each way of
    // closing: the tap outside and the finished login.
    int dismissals = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(&context,
                                                    ZVLoginPanelViewController::kDidDismissNotification,
                                                    [&](const Notification &) { ++dismissals; });

    // Account security raises the panel over the tab bar shell; a tap beside the card closes it.
    tap(settings, 1, 0);
    // Here the tab bar controller presents the panel, while the profile row below presents it from
    // the settings screen; looking at the wrong presenter would give null.
    auto *panel = qobject_cast<ZVLoginPanelViewController *>(tabs->presentedViewController());
    ASSERT_NE(panel, nullptr);
    // The point (3, 3) in the panel's full view lies outside the card, so the click counts as a
    // tap on the background.
    QTest::mouseClick(panel->view(), Qt::LeftButton, {}, QPoint(3, 3));
    clock.advance(1);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(dismissals, 1);

    // The profile row raises it over the settings screen; logging in there closes it.
    tap(settings, 0, 0);
    panel = qobject_cast<ZVLoginPanelViewController *>(settings->presentedViewController());
    ASSERT_NE(panel, nullptr);
    // Phone login opens over the sheet; its login closes that screen, then the sheet.
    QTest::mouseClick(panel->loginBtn(), Qt::LeftButton);
    clock.advance(1);
    // The phone login screen sits inside its own navigation controller, which the panel presents.
    // That makes two presented levels above settings, and both must close after the login.
    auto *nav = qobject_cast<ui::NavigationController *>(panel->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto *phoneLogin = qobject_cast<ZVPhoneLoginViewController *>(nav->topViewController());
    ASSERT_NE(phoneLogin, nullptr);
    phoneLogin->phoneField()->setPhoneNumString(SandboxSessions::kSampleMobile);
    phoneLogin->passField()->setText(SandboxSessions::kSamplePassword);
    QTest::mouseClick(phoneLogin->loginBtn(), Qt::LeftButton);
    // The login reply needs real time, while the closing animations run on the manual clock; hence
    // a wait first and a clock step after it.
    ASSERT_TRUE(QTest::qWaitFor([] { return UserViewModel::sharedInstance().isLogin(); }, 10000));
    clock.advance(1);
    EXPECT_EQ(settings->presentedViewController(), nullptr);
    // One more than before: closing the phone login screen on top of the panel adds no
    // notification of its own.
    EXPECT_EQ(dismissals, 2);
    // The settings screen was open during the login, so the new logout row and the name show that
    // it refreshes itself without being reopened.
    EXPECT_EQ(settings->tableView()->rowCount(4), 1);
    EXPECT_EQ(settings->nameLabel()->text(),
              UserViewModel::sharedInstance().curUserAll()->user()->nick_name());
    // The comparison above would also hold if both names were empty.
    EXPECT_FALSE(settings->nameLabel()->text().isEmpty());
}

TEST_F(SettingsScreen, LoggedInRowsOpenTheirScreensAndLogoutLeavesTheStack) {
    // Done before the screen opens, so this test covers a screen that is built while logged in,
    // unlike the one that changes state under an open screen.
    logIn();
    QString webAddress;
    // Replaces the web screen by a placeholder, so no page is loaded, and keeps the address that
    // was asked for. The placeholder's name is what the row table below expects as objectName.
    ZVWebScreen::setMakerForTesting([&](const QString &url) {
        webAddress = url;
        return new ZVPlaceholderViewController(QStringLiteral("ZVWebViewController"), QStringLiteral("web"));
    });
    ZVSettingsController *settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->tableView()->rowCount(4), 1);

    const struct {
        int section, row;
        const char *screen;
    } rows[] = {{0, 0, "ZVUserInfoController"},
                {1, 0, "ZVAccountBindViewController"},
                {3, 1, "ZVFeedbackViewController"},
                {3, 2, "ZVWebViewController"}};
    for (const auto &r : rows) {
        // Adds the screen's name to each failure in this pass, including those raised inside tap.
        SCOPED_TRACE(r.screen);
        tap(settings, r.section, r.row);
        EXPECT_EQ(top()->objectName(), QString::fromUtf8(r.screen));
        EXPECT_FALSE(settings->tableView()->indexPathForSelectedRow()); // deselected
        // Going back to settings after each row gives the next pass the same starting point; the
        // check that follows confirms it is the same instance and not a new one.
        stack()->popViewControllerAnimated(false);
        EXPECT_EQ(top(), settings);
    }
    EXPECT_EQ(webAddress, ZVWebPages::mobileWebAddress() + QStringLiteral("/about"));

    // The logout button stands alone on the table's background: no line under it, also after the
    // table lays its rows out again.
    settings->tableView()->setNeedsLayout();
    settings->tableView()->layoutIfNeeded();
    ui::TableViewCell *logoutRow = settings->tableView()->cellAt({4, 0});
    ASSERT_NE(logoutRow, nullptr);
    const QImage table = settings->tableView()->grab().toImage();
    // Takes the lowest pixel row of the cell, where a separator would be drawn, and compares it
    // with a point 3 pixels further down, below the cell. Equal colours mean nothing is drawn
    // there; the second check also rules out that both points share the line's grey.
    const QPoint underButton = logoutRow->mapTo(settings->tableView(), QPoint(5, logoutRow->height() - 1));
    EXPECT_EQ(table.pixelColor(underButton), table.pixelColor(underButton + QPoint(0, 3)));
    EXPECT_NE(table.pixelColor(underButton), QColor(200, 199, 204));

    // A logout while a screen opened from settings is on top takes both away.
    tap(settings, 0, 0);
    // Makes sure another screen really covers settings, otherwise the logout below would test only
    // the simple case.
    ASSERT_NE(top(), settings);
    // The event goes straight to the button, so it arrives although settings isn't the top screen.
    QTest::mouseClick(settings->logoutBtn(), Qt::LeftButton);
    clock.advance(1);
    EXPECT_FALSE(UserViewModel::sharedInstance().isLogin());
    // Only the root is left, and it must be the profile screen: logout pops down to it and not
    // just one level.
    ASSERT_EQ(stack()->viewControllers().size(), 1);
    EXPECT_NE(qobject_cast<ZVProfileViewController *>(top()), nullptr);
}
