#include "BrowserFixture.h"
#include "RefusingPort.h"

#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebView.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace browsertest;

namespace {

// Kept apart from the device headers because the two follow different rules: these need a
// logged-in user, the others do not.
const QStringList kSessionHeaders{"token", "x-zorv-token", "acc_id"};
const QStringList kDeviceHeaders{"dev_id", "x-zorv-dev", "x-zorv-v"};

class WebView : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        ASSERT_TRUE(kWebEngineReady);
        view = std::make_unique<ZVWebView>();
        view->resize(375, 603);
        view->show();
    }
    void TearDown() override {
        // The page is closed while the server is still running and the launch options still name
        // it.
        view.reset();
        BrowserTest::TearDown();
    }

    // Loads and waits for the load to end; answers the title the page gave, null for none.
    QString load(const QString &address) {
        // Both spies exist before the load starts, so a title that comes before the end of the
        // load is kept as well.
        QSignalSpy ended(view.get(), &ZVWebView::loadEnded);
        QSignalSpy titles(view.get(), &ZVWebView::pageTitleReady);
        view->loadAddress(address);
        EXPECT_TRUE(ended.wait(60000)) << address.toStdString();
        // A null string means that no title was reported, which isNull can tell from a page with
        // an empty title.
        return titles.isEmpty() ? QString() : titles.last().at(0).toString();
    }

    std::unique_ptr<ZVWebView> view;
};

} // namespace

TEST_F(WebView, AboutPageOpensWithItsTitleAndTheDeviceHeadersOnly) {
    EXPECT_EQ(load(ZVWebPages::pageAddress("about")), QStringLiteral("关于我们"));
    EXPECT_FLOAT_EQ(view->progressView()->progress(), 1.0f);
    ASSERT_FALSE(log().entries().isEmpty());
    const WebPageLog::Entry &entry = log().entries().first();
    EXPECT_EQ(entry.path, "/about");
    // value() answers an empty array for a missing header, so this one check covers both absent
    // and blank.
    for (const QString &h : kDeviceHeaders)
        EXPECT_FALSE(entry.headers.value(h.toUtf8()).isEmpty()) << h.toStdString();
    for (const QString &h : kSessionHeaders)
        EXPECT_FALSE(entry.headers.contains(h.toUtf8())) << h.toStdString();
}

TEST_F(WebView, TokenHeadersReachTheServiceHostButNoOtherHost) {
    zorvtest::TestHttpServer other;
    ASSERT_TRUE(other.start());
    other.answerAll({200, "<html><head><title>elsewhere</title></head><body>x</body></html>", "text/html"});
    logIn();

    // The income page is the user's own: it opens only with the session headers.
    EXPECT_EQ(load(ZVWebPages::pageAddress("income")), QStringLiteral("我的收益"));
    // The last entry belongs to the page just loaded. It is read before the next load, which goes
    // to the other listener.
    const WebPageLog::Entry &entry = log().entries().last();
    EXPECT_EQ(entry.path, "/income");
    for (const QString &h : kSessionHeaders + kDeviceHeaders)
        EXPECT_FALSE(entry.headers.value(h.toUtf8()).isEmpty()) << h.toStdString();

    // A page a jump record names on another host gets none of them.
    EXPECT_EQ(load(other.baseUrl() + "/page"), QStringLiteral("elsewhere"));
    ASSERT_FALSE(other.requests().isEmpty());
    for (const auto &request : other.requests())
        for (const QString &h : kSessionHeaders + kDeviceHeaders)
            EXPECT_FALSE(request.hasHeader(h.toUtf8())) << h.toStdString();
}

TEST_F(WebView, PageRefusedWithAnErrorStatusGivesNoTitle) {
    // Nobody is logged in here, so the service turns the income page down. The load still ends,
    // but no title may be reported from the refusal.
    EXPECT_TRUE(load(ZVWebPages::pageAddress("income")).isNull());
}

TEST_F(WebView, OCAlertCallsOfThePageAskForOneAlertEach) {
    QSignalSpy alerts(view.get(), &ZVWebView::alertRequested);
    EXPECT_EQ(load(ZVWebPages::pageAddress("tasks")), QStringLiteral("每日任务"));
    // The page's script may run before or after the load ends. The count covers an alert that has
    // already come, for which wait() would look in vain since it needs a new one.
    ASSERT_TRUE(alerts.count() >= 1 || alerts.wait(20000));
    EXPECT_EQ(alerts.at(0).at(0).toString(), QStringLiteral("今日任务已更新"));

    // The second call passes a number, which has to arrive as the text "2".
    view->webView()->page()->runJavaScript("OCAlert('one'); OCAlert(2);");
    // One alert from the page itself and two from here make three; waiting for the exact count
    // also checks that the page has not asked twice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.count() == 3; }, 20000));
    EXPECT_EQ(alerts.at(1).at(0).toString(), "one");
    EXPECT_EQ(alerts.at(2).at(0).toString(), "2");
}

TEST_F(WebView, AddressesThatAreNotWebPagesLoadNothing) {
    // Watches the engine's page rather than the view, so a load that was begun and then dropped
    // would be counted too.
    QSignalSpy started(view->webView()->page(), &QWebEnginePage::loadStarted);
    view->loadAddress("file:///etc/passwd");
    view->loadAddress("javascript:OCAlert('x')");
    // Gives anything queued by the two calls a chance to run before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 0);
}

TEST_F(WebView, ALogoutDropsTheCookiesOfAnOpenPage) {
    logIn();
    EXPECT_EQ(load(ZVWebPages::pageAddress("about")), QStringLiteral("关于我们"));
    QWebEnginePage *page = view->webView()->page();
    // Runs a script and waits for its answer. The callback writes to locals of this function by
    // reference, so the wait has to come before the return.
    const auto script = [&](const QString &source) {
        QVariant answer;
        bool done = false;
        page->runJavaScript(source, [&](const QVariant &v) {
            answer = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
        return answer.toString();
    };
    script(QStringLiteral("document.cookie = 'visit=1; path=/'"));
    // Confirms that the cookie is there first; otherwise the empty answer after the logout would
    // show nothing.
    EXPECT_EQ(script(QStringLiteral("document.cookie")), QStringLiteral("visit=1"));

    // The spy is in place before logout(), which may already cause the removal.
    QSignalSpy removed(page->profile()->cookieStore(), &QWebEngineCookieStore::cookieRemoved);
    UserViewModel::sharedInstance().logout();
    // wait() counts only signals that come after it starts, so one delivered earlier is found by
    // the second half.
    ASSERT_TRUE(removed.wait(30000) || !removed.isEmpty());
    // Asks the open page itself, again and again, since the script's view of its cookies may
    // follow the store with a delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return script(QStringLiteral("document.cookie")).isEmpty(); }, 30000));
}

// The engine's own error page (a refused connection) speaks Chinese whatever the environment's
// language; a page released at quit leaves no page behind its profile.
TEST_F(WebView, ErrorPagesAreChineseAndAReleasedViewKeepsNoPage) {
    // Lives until the end of the test, so the port stays taken and refusing while the page loads.
    const zorvtest::RefusingPort closed;
    const quint16 port = closed.port();
    ASSERT_NE(port, 0);
    QSignalSpy ended(view.get(), &ZVWebView::loadEnded);
    view->loadAddress(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    ASSERT_TRUE(ended.wait(60000));
    QString text;
    bool read = false;
    // The error page may still be drawing its text when the load ends.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!read) {
                // Marks a script as under way, so that the polling does not start a second one.
                // The callback clears the mark when the text came back empty, which lets the next
                // round ask again.
                read = true;
                view->webView()->page()->runJavaScript(
                    QStringLiteral("document.body ? document.body.innerText : ''"), [&](const QVariant &v) {
                        text = v.toString();
                        read = !text.isEmpty();
                    });
            }
            return !text.isEmpty();
        },
        20000));
    // The range 0x4e00 to 0x9fff is the main block of Chinese characters. One is enough, as the
    // page may also show the address and an error code in Latin letters.
    const bool chinese = std::any_of(text.begin(), text.end(),
                                     [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; });
    EXPECT_TRUE(chinese) << text.toStdString();

    QList<QString> warnings;
    // The message handler is a plain function pointer, so its lambda cannot capture the list and
    // reaches it through this static pointer.
    static QList<QString> *sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { *sink << m; });
    // The handler is in place only around this call: what is collected comes from the release, and
    // the former handler is back before the list goes out of scope.
    view->releasePage();
    qInstallMessageHandler(previous);
    EXPECT_EQ(view->webView(), nullptr);
    EXPECT_TRUE(warnings.filter("Release of profile").isEmpty()) << warnings.join('\n').toStdString();
    view->loadAddress(ZVWebPages::pageAddress("about")); // nothing happens, nothing breaks
}
