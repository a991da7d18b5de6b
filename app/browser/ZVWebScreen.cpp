#include "app/browser/ZVWebScreen.h"

#include "app/router/ZVShellRouter.h"

#if defined(ZORV_HAVE_WEBENGINE)
#include "app/browser/ZVWebProgressView.h"
#include "app/browser/ZVWebView.h"
#include "app/browser/ZVWebViewController.h"
#else
#include "app/router/ZVPlaceholderViewController.h"
#include <QUrl>
#endif

namespace {
std::function<ui::ViewController *(const QString &)> &testMaker() {
    static std::function<ui::ViewController *(const QString &)> maker;
    return maker;
}
} // namespace

void ZVWebScreen::setMakerForTesting(std::function<ui::ViewController *(const QString &url)> maker) {
    testMaker() = std::move(maker);
}

ui::ViewController *ZVWebScreen::make(const QString &url) {
    if (testMaker())
        return testMaker()(url);
#if defined(ZORV_HAVE_WEBENGINE)
    return ZVWebViewController::initWithUrl(url);
#else
    return new ZVPlaceholderViewController(QStringLiteral("ZVWebViewController"), QUrl(url).host(), url);
#endif
}

void ZVWebScreen::installInRouter() {
    ZVShellRouter::install().setScreenFactory(
        ZVShellRouter::Screen::Web, [](const ZVRouteTarget &target) { return make(target.address); });
}
