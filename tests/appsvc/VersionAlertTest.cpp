// The upgrade alert on the real shell, reached through a check against a scripted server.
#include "AppSvcTestSupport.h"

#include "app/ZVTabBarController.h"
#include "app/version/FadeAnimator.h"
#include "app/version/VersionChecker.h"
#include "app/version/ZVAlertViewController.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/system/Application.h"

using namespace appsvctest;

namespace {

struct AlertScreen {
    ui::Window window;
    ZVTabBarController *root = new ZVTabBarController(&window);
    zorvtest::TestHttpServer http;
    QList<QUrl> opened;

    AlertScreen() {
        ui::Application::shared().setDelegateWindow(&window);
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        EXPECT_TRUE(http.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(http.baseUrl()));
        VersionChecker::sharedInstance().setUrlOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
    }
    // A dismissed alert stays the checker's current one until it is deleted, and a later check
    // would find it instead of putting up its own; the opener must not outlive this screen.
    ~AlertScreen() {
        EXPECT_TRUE(
            QTest::qWaitFor([] { return VersionChecker::sharedInstance().currentAlert() == nullptr; }, 5000));
        VersionChecker::sharedInstance().setUrlOpener({});
    }
    // Runs a check whose answer asks for an upgrade; returns the alert it put up.
    ZVAlertViewController *check(bool unsupported) {
        http.answerAll({200, envelope({{"need_upgrade", true},
                                       {"unsupported", unsupported},
                                       {"message", "<b>发现新版本</b>"},
                                       {"desc", "更流畅"},
                                       {"download", "https://example.com/zorv"}})});
        VersionChecker::sharedInstance().checkVersion();
        EXPECT_TRUE(QTest::qWaitFor([] { return VersionChecker::sharedInstance().currentAlert() != nullptr; },
                                    10000));
        return qobject_cast<ZVAlertViewController *>(VersionChecker::sharedInstance().currentAlert());
    }
};

} // namespace

TEST(VersionAlert, SlidesUpOverTheDimmedShellAndTheCloseButtonOnlyDismisses) {
    AlertScreen screen;
    ZVAlertViewController *alert = screen.check(false);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(screen.root->presentedViewController(), alert);
    EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("<b>发现新版本</b>"));
    EXPECT_EQ(alert->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->contentLabel()->text(), QStringLiteral("更流畅"));
    EXPECT_FALSE(alert->closeBtn()->isHidden());

    QWidget *container = alert->view()->parentWidget();
    QWidget *dimming = FadeAnimator::dimmingView(container);
    ASSERT_NE(dimming, nullptr);
    // The presentation's end state (the model values are set at once; the screen follows in 0.3 s).
    EXPECT_DOUBLE_EQ(ui::alpha(dimming), FadeAnimator::kDimmedAlpha);
    EXPECT_DOUBLE_EQ(ui::frame(alert->view()).top(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert->isBeingPresented(); }, 5000));

    QPointer<ZVAlertViewController> guard(alert);
    alert->closeBtn()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FadeAnimator::dimmingView(container) == nullptr; }, 5000));
    EXPECT_EQ(screen.root->presentedViewController(), nullptr);
    EXPECT_TRUE(screen.opened.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    EXPECT_EQ(VersionChecker::sharedInstance().currentAlert(), nullptr);
}

TEST(VersionAlert, AnUnsupportedBuildCanOnlyGoToTheDownload) {
    AlertScreen screen;
    ZVAlertViewController *alert = screen.check(true);
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->closeBtn()->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert->isBeingPresented(); }, 5000));
    alert->sureBtn()->click();
    EXPECT_EQ(screen.opened, QList<QUrl>{QUrl("https://example.com/zorv")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.root->presentedViewController() == nullptr; }, 5000));
}
