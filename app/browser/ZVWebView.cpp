#include "app/browser/ZVWebView.h"

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/browser/ZVWebBridge.h"
#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebProgressView.h"
#include "app/browser/ZVWebRequestInterceptor.h"
#include "app/session/UserViewModel.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/NotificationCenter.h"

#include <QApplication>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

// Every navigation is allowed (service pages link to each other and to outside pages); the
// address goes to the debug log, and page script errors too.
class ZVWebPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override {
        qCDebug(lcApp, "url = %s", qPrintable(url.toDisplayString(QUrl::RemoveUserInfo)));
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int,
                                  const QString &) override {
        if (level == ErrorMessageLevel)
            qCDebug(lcApp, "%s", qPrintable(message));
    }
};

namespace {

QList<QPointer<ZVWebView>> &liveViews() {
    static QList<QPointer<ZVWebView>> views;
    return views;
}

// One off-the-record profile for every page of the run, as the phone's web views share one cookie
// jar: nothing is kept on disk, a logout drops the cookies, and the engine keeps a renderer process
// warm for the next page. It goes at quit, after the pages still alive (the engine deletes every
// profile as it shuts down, and a page left behind its profile breaks).
QWebEngineProfile *sharedProfile() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile; // no storage name: off the record
        profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
        NotificationCenter::defaultCenter().addObserver(
            profile, UserViewModel::kNotification_DidLogout,
            [](const auto &) { sharedProfile()->cookieStore()->deleteAllCookies(); });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, profile, [] {
            for (const QPointer<ZVWebView> &view : std::as_const(liveViews()))
                if (view)
                    view->releasePage();
            delete profile;
        });
    }
    return profile;
}

} // namespace

ZVWebView::ZVWebView(QWidget *parent) : QWidget(parent) {
    m_profile = sharedProfile();
    liveViews().removeIf([](const QPointer<ZVWebView> &v) { return !v; });
    liveViews() << this;
    m_interceptor = new ZVWebRequestInterceptor(this);
    m_page = new ZVWebPage(m_profile, this);
    m_page->setUrlRequestInterceptor(m_interceptor);
    m_interceptor->guardRedirectsOf(m_page);
    m_bridge = new ZVWebBridge(this);
    m_bridge->installOn(m_page);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_progressView = new ZVWebProgressView;

    connect(m_bridge, &ZVWebBridge::alertRequested, this, &ZVWebView::alertRequested);
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int percent) {
        const float fraction = float(percent) / 100.0f;
        if (m_progressView)
            m_progressView->setProgress(fraction);
        emit progressChanged(fraction);
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        // Only a page that came with an HTTP status from 200 to 299 gives its title; another
        // status, an error page or a failed load leave the title as the caller set it.
        const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage() &&
                        info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                        info.errorCode() >= 200 && info.errorCode() <= 299;
        if (!ok) {
            emit loadEnded(false);
            return;
        }
        QPointer<ZVWebView> self(this);
        m_page->runJavaScript(QStringLiteral("document.title"), [self](const QVariant &title) {
            if (!self)
                return;
            emit self->pageTitleReady(title.toString());
            emit self->loadEnded(true);
        });
    });
}

ZVWebView::~ZVWebView() {
    delete m_progressView;
    releasePage();
}

void ZVWebView::releasePage() {
    // The page goes before its view's widget lets go of it, and before the profile.
    delete std::exchange(m_view, nullptr);
    delete std::exchange(m_page, nullptr);
    m_profile = nullptr;
}

void ZVWebView::loadAddress(const QString &address) {
    if (!m_page)
        return;
    const QUrl url = ZVWebPages::startAddress(address);
    if (url.isEmpty()) {
        qCDebug(lcApp, "web view: refused an address that is not http or https");
        return;
    }
    m_interceptor->arm();
    m_page->load(url);
}

void ZVWebView::setTopInset(qreal top) {
    m_topInset = top;
    if (m_view)
        m_view->setGeometry(rect().adjusted(0, qRound(top), 0, 0));
}

void ZVWebView::resizeEvent(QResizeEvent *) {
    if (m_view)
        m_view->setGeometry(rect().adjusted(0, qRound(m_topInset), 0, 0));
}

#endif
