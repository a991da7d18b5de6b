// The browser module's entry: registers the browser with the program as the module is loaded
// (or as the program starts, in programs that link the browser in).
#include "app/browser/ZVBrowserModule.h"

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/browser/ZVWebProgressView.h"
#include "app/browser/ZVWebView.h"
#include "app/browser/ZVWebViewController.h"

namespace {

class Browser final : public ZVBrowser {
public:
    ui::ViewController *webViewController(const QString &url) override {
        return ZVWebViewController::initWithUrl(url);
    }
};

[[maybe_unused]] const bool registered = [] {
    static Browser browser;
    ZVBrowserModule::registerBrowser(&browser);
    return true;
}();

} // namespace

#endif
