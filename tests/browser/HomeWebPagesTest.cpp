// The home screen's web entries (the banner's "春季赛开幕", the ads "赛事直播" and "礼包领取") open
// pages of the stand-in in the in-app browser, each titled as its entry.
#include "BrowserFixture.h"
#include "Screenshot.h"

#include "app/AppResources.h"
#include "app/ZVNavigationController.h"
#include "app/browser/ZVWebViewController.h"
#include "app/router/ZVJumpItem.h"
#include "app/router/ZVRouter.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Label.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace browsertest;

namespace {

// The home sections as a phone asks for them.
QJsonArray homeSections(const QString &base) {
    QNetworkAccessManager client;
    QNetworkRequest request{QUrl(base + "/api/home")};
    for (const char *header : {"dev_id", "X-ZORV-DEV"})
        request.setRawHeader(header, "home-web-pages");
    request.setRawHeader("X-ZORV-V", "i-1.0.0-1");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Declared after the manager, which is the reply's parent, so the reply is destroyed first and
    // is not deleted twice.
    std::unique_ptr<QNetworkReply> reply(client.post(request, QByteArray("{}")));
    // The post returns at once; the spy's wait runs the event loop that lets the request proceed,
    // for at most 30 seconds.
    QSignalSpy(reply.get(), &QNetworkReply::finished).wait(30000);
    // A failed request or a body that is not JSON ends as an empty array here, because each step
    // of the chain answers an empty value for a missing one.
    return QJsonDocument::fromJson(reply->readAll()).object()["data"].toArray();
}

} // namespace

TEST_F(BrowserTest, HomeWebEntriesOpenTheirOwnPages) {
    ASSERT_TRUE(kWebEngineReady);
    initAppResources();
    auto *window = new ui::Window;
    ui::Application::shared().setDelegateWindow(window);
    auto *nav = new ZVNavigationController(new ZVBaseViewController, window);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();

    const struct {
        const char *title, *picture;
    } entries[] = {{"春季赛开幕", "home-web-banner"},
                   {"赛事直播", "home-web-long-ad"},
                   {"礼包领取", "home-web-short-ad"}};
    // The sections are fetched once and serve all three entries; only the search by title is
    // repeated.
    const QJsonArray sections = homeSections(server.baseUrl());
    for (const auto &entry : entries) {
        const QString title = QString::fromUtf8(entry.title);
        SCOPED_TRACE(entry.title);
        // A new item for each entry, so a title that is not found leaves the fields unset instead
        // of keeping those of the entry before.
        ZVJumpItem item;
        for (const QJsonValue &section : sections)
            for (const QJsonValue &e : section.toObject()["data"].toArray())
                if (e.toObject()["title"].toString() == title) {
                    item.setJump_type(e.toObject()["jump_type"].toString());
                    item.setJump_id(e.toObject()["jump_id"].toString());
                    item.setUrl(e.toObject()["url"].toString());
                }
        // The router decides from the record's own fields, as served, which ties the served data
        // to the screen it leads to.
        const ZVRouteTarget target = ZVRouter::targetForItem(item);
        ASSERT_EQ(target.screen, ZVRouteTarget::Screen::Web);
        EXPECT_TRUE(target.address.startsWith(server.baseUrl() + "/")) << target.address.toStdString();
        auto *screen = ZVWebViewController::initWithUrl(target.address);
        nav->pushViewController(screen, false);
        // The title comes from the loaded page, so the wait covers both the load and the check
        // that this address belongs to this entry. Comparing with the entry's title would fail if
        // two entries had their addresses swapped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->title() == title; }, 60000))
            << screen->title().toStdString();
        EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), title);
        EXPECT_TRUE(zorvtest::saveScreenshot(QString::fromLatin1(entry.picture), {title}));
        // Takes the stack back to its root screen, so the next entry is pushed from the same
        // state.
        nav->popViewControllerAnimated(false);
    }
    delete window;
}
