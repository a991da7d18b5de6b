#pragma once

#if defined(ZORV_HAVE_WEBENGINE)

#include <QPointer>
#include <QWebEngineUrlRequestInterceptor>

class QWebEnginePage;

// Puts the identifying headers on the first page request after arm(), and only when that
// request goes to one of the service's own hosts. Links the page follows later, and the
// page's own resources, go without them.
//
// The engine keeps a request's headers when it follows a server redirect, so a service page
// answering 302 or 307 with another host (or another port) would hand them on. A page whose
// navigations are guarded refuses such a redirect and loads its target afresh, without them.
class ZVWebRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void arm() { m_armed = true; }
    // Watches the page's main-frame navigations; call once, before its first load.
    void guardRedirectsOf(QWebEnginePage *page);
    // Runs on the main thread (Qt 6), where the header values live.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    bool m_armed = false;
    // The main-frame navigation under way carries the headers (its redirects keep them).
    bool m_headersInFlight = false;
    QPointer<QWebEnginePage> m_page;
};

#endif
