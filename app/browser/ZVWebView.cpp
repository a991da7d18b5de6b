#include "app/browser/ZVWebView.h"

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/browser/ZVWebBridge.h"
#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebProgressView.h"
#include "app/browser/ZVWebRequestInterceptor.h"
#include "app/session/UserViewModel.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDebug>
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
        qDebug("url = %s", qPrintable(url.toDisplayString(QUrl::RemoveUserInfo)));
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int,
                                  const QString &) override {
        if (level == ErrorMessageLevel)
            qDebug("%s", qPrintable(message));
    }
};

ZVWebView::ZVWebView(QWidget *parent) : QWidget(parent) {
    m_profile = new QWebEngineProfile(this); // no storage name: off the record
    m_interceptor = new ZVWebRequestInterceptor(this);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    // The profile keeps nothing on disk, but a page open across a logout must not keep the old
    // user's cookies either.
    NotificationCenter::defaultCenter().addObserver(this, UserViewModel::kNotification_DidLogout,
                                                    [this](const auto &) {
                                                        if (m_profile)
                                                            m_profile->cookieStore()->deleteAllCookies();
                                                    });
    m_page = new ZVWebPage(m_profile, this);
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
    // The page must go before its profile.
    delete m_view;
    delete m_page;
    delete m_profile;
}

void ZVWebView::loadAddress(const QString &address) {
    const QUrl url = ZVWebPages::startAddress(address);
    if (url.isEmpty()) {
        qDebug("web view: refused an address that is not http or https");
        return;
    }
    m_interceptor->arm();
    m_page->load(url);
}

void ZVWebView::setTopInset(qreal top) {
    m_topInset = top;
    m_view->setGeometry(rect().adjusted(0, qRound(top), 0, 0));
}

void ZVWebView::resizeEvent(QResizeEvent *) {
    m_view->setGeometry(rect().adjusted(0, qRound(m_topInset), 0, 0));
}

#endif
