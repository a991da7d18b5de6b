#pragma once

#if defined(ZORV_HAVE_WEBENGINE)

#include <QWebEngineUrlRequestInterceptor>

// Puts the identifying headers on the first page request after arm(), and only when that
// request goes to one of the service's own hosts. Links the page follows later, and the
// page's own resources, go without them.
class ZVWebRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void arm() { m_armed = true; }
    // Runs on the main thread (Qt 6), where the header values live.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    bool m_armed = false;
};

#endif
