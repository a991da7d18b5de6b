/*
 * Follows redirects through a real web view to see which requests carry the identifying headers.
 * Two listeners take part: the app is aimed at one, which answers with a redirect, and the other
 * stands for a foreign origin. A test sets the handler, loads an address, waits for the title of
 * the final page and only then reads the requests the listeners recorded. The title shows that the
 * redirect was followed, without which the missing headers would prove nothing.
 */
#include "BrowserFixture.h"

#include "app/browser/ZVWebView.h"

#include <QSignalSpy>

using namespace browsertest;

namespace {

// The first three names exist only for a logged-in user, the other three are sent for the device
// alone.
const QList<QByteArray> kIdentifyingHeaders{"token",  "x-zorv-token", "acc_id",
                                            "dev_id", "x-zorv-dev",   "x-zorv-v"};

// The app is aimed at `service`, a page of which answers with a redirect; `other` is the
// second listener the redirect names and must never see the identifying headers.
class RedirectHeaders : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        ASSERT_TRUE(kWebEngineReady);
        // Without a login the session headers would be absent everywhere, and the checks that they
        // reach the service would fail.
        logIn();
        ASSERT_TRUE(service.start());
        ASSERT_TRUE(other.start());
        const QString services = QStringLiteral("{\"http\":%1}").arg(service.port());
        // Replaces the addresses the base fixture has set, so that from here on the app's service
        // is this listener. It comes before the view is made and loads anything.
        ASSERT_TRUE(LaunchOptions::current().parse({"zorv", "--services", services}));
        other.answerAll({200, "<html><head><title>landed</title></head><body>x</body></html>", "text/html"});
        view = std::make_unique<ZVWebView>();
        view->resize(375, 603);
        view->show();
    }
    void TearDown() override {
        // The view goes before the base puts the launch options back, so no page is open while the
        // service address changes.
        view.reset();
        BrowserTest::TearDown();
    }

    zorvtest::TestHttpServer service;
    zorvtest::TestHttpServer other;
    std::unique_ptr<ZVWebView> view;
};

} // namespace

TEST_F(RedirectHeaders, ARedirectOffTheServiceOriginLandsWithoutTheHeaders) {
    struct Case {
        int status;
        QString host; // the other listener's host name: the same address on another port, or another name
    };
    // An origin is scheme, host and port together. The first two cases change the port, the third
    // also the name, although localhost leads to the same machine.
    for (const Case &c : {Case{302, "127.0.0.1"}, Case{307, "127.0.0.1"}, Case{302, "localhost"}}) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.host.toStdString());
        // Both logs start empty for each case, so first() below is this case's own request and not
        // one left by the case before.
        service.clearRequests();
        other.clearRequests();
        const QByteArray target =
            QStringLiteral("http://%1:%2/landing").arg(c.host).arg(other.port()).toUtf8();
        service.setHandler([&](const zorvtest::TestHttpServer::Request &) {
            zorvtest::TestHttpServer::Response moved{c.status, {}, "text/html"};
            moved.location = target;
            return moved;
        });

        // Made before the load so that no title is missed, and anew for each case: the earlier
        // case's "landed" would otherwise end the wait at once.
        QSignalSpy titles(view.get(), &ZVWebView::pageTitleReady);
        view->loadAddress(service.baseUrl() + "/income");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !titles.isEmpty(); }, 60000));
        EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("landed"));

        // The service's own page got them; the page it sent the browser to got none.
        ASSERT_FALSE(service.requests().isEmpty());
        for (const QByteArray &h : kIdentifyingHeaders)
            EXPECT_TRUE(service.requests().first().hasHeader(h)) << h.toStdString();
        ASSERT_FALSE(other.requests().isEmpty());
        // Goes through all requests the listener got, so anything the browser fetches besides the
        // landing page is held to the same rule.
        for (const auto &request : other.requests())
            for (const QByteArray &h : kIdentifyingHeaders)
                EXPECT_FALSE(request.hasHeader(h)) << h.toStdString();
    }
}

TEST_F(RedirectHeaders, ARedirectWithinTheServiceOriginKeepsThem) {
    service.setHandler([&](const zorvtest::TestHttpServer::Request &request) {
        if (request.path == QLatin1String("/moved")) {
            zorvtest::TestHttpServer::Response moved{302, {}, "text/html"};
            // A location without a host is resolved against the address that sent it, so the
            // browser stays on the same origin.
            moved.location = "/income";
            return moved;
        }
        return zorvtest::TestHttpServer::Response{200, "<html><head><title>income</title></head></html>",
                                                  "text/html"};
    });
    QSignalSpy titles(view.get(), &ZVWebView::pageTitleReady);
    view->loadAddress(service.baseUrl() + "/moved");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !titles.isEmpty(); }, 60000));
    EXPECT_EQ(titles.last().at(0).toString(), QStringLiteral("income"));
    // Searched by path, since the log also holds the request for /moved and may hold others the
    // browser makes by itself.
    const auto income =
        std::find_if(service.requests().cbegin(), service.requests().cend(),
                     [](const auto &request) { return request.path == QLatin1String("/income"); });
    ASSERT_NE(income, service.requests().cend());
    for (const QByteArray &h : kIdentifyingHeaders)
        EXPECT_TRUE(income->hasHeader(h)) << h.toStdString();
}
