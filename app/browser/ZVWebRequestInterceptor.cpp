#include "app/browser/ZVWebRequestInterceptor.h"

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/browser/ZVWebPages.h"

void ZVWebRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info) {
    if (!m_armed || info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    m_armed = false;
    for (const auto &[name, value] : ZVWebPages::headersForAddress(info.requestUrl()))
        info.setHttpHeader(name, value);
}

#endif
