/*
 * Hands the identifying headers to a single main-frame request and stops a redirect from carrying
 * them to another host. interceptRequest uses up the arming and records in m_headersInFlight
 * whether the request got headers; the navigation handler reads that record when a redirect
 * follows.
 */
#include "app/browser/ZVWebRequestInterceptor.h"

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/browser/ZVWebPages.h"

#include <QWebEngineNavigationRequest>
#include <QWebEnginePage>

void ZVWebRequestInterceptor::guardRedirectsOf(QWebEnginePage *page) {
    m_page = page;
    // The engine asks before it follows a redirect, so a refused one never reaches the other host.
    connect(page, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest &request) {
        if (!request.isMainFrame())
            return;
        if (request.navigationType() != QWebEngineNavigationRequest::RedirectNavigation) {
            m_headersInFlight = false; // a new navigation: interceptRequest says whether it gets them
            return;
        }
        if (!m_headersInFlight || ZVWebPages::isServiceAddress(request.url()))
            return;
        request.reject();
        m_headersInFlight = false;
        const QUrl target = request.url();
        QPointer<QWebEnginePage> page = m_page;
        // Queued, so the new load starts after this handler has returned its refusal to the
        // engine. The page may be gone by then, hence the guarded pointer.
        QMetaObject::invokeMethod(
            this,
            [page, target] {
                if (page)
                    page->load(target);
            },
            Qt::QueuedConnection);
    });
}

void ZVWebRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info) {
    if (!m_armed || info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    // Cleared before the host is looked at: a first request to a foreign address also uses up the
    // arming.
    m_armed = false;
    const auto headers = ZVWebPages::headersForAddress(info.requestUrl());
    for (const auto &[name, value] : headers)
        info.setHttpHeader(name, value);
    m_headersInFlight = !headers.isEmpty();
}

#endif
