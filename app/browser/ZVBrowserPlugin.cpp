// The browser module's entry: registers the browser with the program as the module is loaded
// (or as the program starts, in programs that link the browser in).
#include "app/browser/ZVBrowserModule.h"

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/browser/ZVWebProgressView.h"
#include "app/browser/ZVWebView.h"
#include "app/browser/ZVWebViewController.h"

#include <QQuickWindow>

namespace {

class Browser final : public ZVBrowser {
public:
    ui::ViewController *webViewController(const QString &url) override {
        return ZVWebViewController::initWithUrl(url);
    }
};

[[maybe_unused]] const bool registered = [] {
    // Web views draw in software into the window's backing store. A view drawn with GL needs the
    // top-level window to be a GL surface, and Qt makes the window again (a new native window,
    // moved back to its default place) when the first such view joins it.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    static Browser browser;
    ZVBrowserModule::registerBrowser(&browser);
    return true;
}();

} // namespace

#endif
