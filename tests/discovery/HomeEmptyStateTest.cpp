// The home screen with a reply whose fields are all null: it shows the empty or the failed
// state, never a blank list.
#include "tests/net/NetTestSupport.h"
#include "tests/support/NetworkWait.h"

#include "app/AppResources.h"
#include "app/net/ZVResponseCache.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "discovery/HomeViewModel.h"
#include "discovery/ZVHomeViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Window.h"

#include <QJsonArray>

using namespace nettest;

TEST(HomeEmptyState, AReplyOfNullsShowsTheEmptyOrFailedState) {
    initAppResources();
    const QJsonObject nullSection{{"name", QJsonValue()},      {"style", QJsonValue()},
                                  {"title", QJsonValue()},     {"data", QJsonValue()},
                                  {"jump_type", QJsonValue()}, {"jump_id", QJsonValue()},
                                  {"more", QJsonValue()}};
    const struct {
        const char *name;
        QJsonObject body;
        int status;
    } cases[] = {
        {"every field null",
         {{"error", QJsonValue()}, {"msg", QJsonValue()}, {"data", QJsonValue()}},
         ZVLoadStatusFail},
        {"data null", {{"error", 0}, {"msg", QJsonValue()}, {"data", QJsonValue()}}, ZVLoadStatusEmpty},
        {"sections of nulls",
         {{"error", 0}, {"msg", QJsonValue()}, {"data", QJsonArray{nullSection, nullSection, QJsonValue()}}},
         ZVLoadStatusEmpty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A reply an earlier test left in flight must not refill the cache this test empties:
        // a failed request would be answered from it.
        ASSERT_TRUE(zorvtest::repliesHandled());
        ZVResponseCache::reopenForTesting();
        ZVResponseCache::sharedCache().removeAllObjects();
        zorvtest::TestHttpServer http;
        ASSERT_TRUE(http.start());
        http.answerAll({200, QJsonDocument(c.body).toJson(QJsonDocument::Compact)});
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(http.baseUrl()));
        ui::Window window;
        auto *home = new ZVHomeViewController;
        window.setRootViewController(new ui::NavigationController(home));
        window.makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return home->listScreen() &&
                       home->listScreen()->statusView()->status() != ZVLoadStatusLoading;
            },
            10000));
        EXPECT_EQ(home->listScreen()->statusView()->status(), c.status);
    }
}
